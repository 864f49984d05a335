#pragma once

#include <vector>

#include "platform/scene/scene.h"

class CubeController;

/// Where the first main board stands; every board's cubes are placed as on it, shifted by
/// the board offset along z (and the alternate board's lift).
inline constexpr glm::vec3 kFirstBoardPosition{0.0f, 0.97f, 7.35f};
/// How far apart along z the boards stand: the next game's board and the alternate board are
/// both built one spacing beyond the board in play.
inline constexpr float kBoardSpacing = 53.0f;
/// The alternate board stands this much higher than the main board.
inline constexpr float kAltBoardLift = 0.71f;
/// How far from the middle the throwing cube may be dragged on each board.
inline constexpr float kMainBoardDragLimit = 2.06f;
inline constexpr float kAltBoardDragLimit = 2.3f;

/// The stored keys of one board's game.
struct BoardKeys {
    const char* phase;         ///< its highest phase
    const char* cubes;         ///< the board text of the cubes lying on it
    const char* throwingCube;  ///< the phase of the cube waiting to be thrown
    const char* score;         ///< its score, as decimal text
};

/// One board's game as throwing, merging, saving and the game over see it, picked once from
/// `isAltMode`: which template it is built from, the board in use, its throwing cube, its
/// highest phase, the cubes lying on it and its stored keys. The fields behind it stay where
/// the game keeps them (Gameplay and GameController); a view only refers to them and is made
/// where it is used, so it never goes stale.
struct Board {
    bool isAltMode;
    const platform::Template& platformTemplate;
    const platform::Template& cubeTemplate;
    const platform::Template& bombCubeTemplate;
    const platform::Template& colorCubeTemplate;
    platform::GameObject*& platform;
    CubeController*& throwingCube;
    int& currentPhase;
    std::vector<CubeController*>& cubes;
    /// A merge has raised the highest phase and no milestone check has looked at it yet.
    bool& highestPhaseIsChanging;
    const BoardKeys& keys;
    /// How far from the middle the throwing cube may be dragged.
    float dragLimit;
    /// How much higher than the main board it stands.
    float lift;
    /// The main board keeps merged cubes clear of its walls when it launches them; the
    /// alternate board launches them where they merged.
    bool clampsLaunchX;
};
