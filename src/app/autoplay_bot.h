#pragma once

#include <cstdint>
#include <ostream>
#include <random>

#include <nlohmann/json.hpp>

#include "app/play_input.h"
#include "platform/scene/scene.h"

/// A simple player for demos and smoke tests: drags the throwing cube to a random x and
/// throws it, as a finger would, through the same pointer input as the window.
class AutoplayBot {
  public:
    /// Plays through `input` (so that its game is recorded like any other) in frames of
    /// `frameSeconds`.
    /// Its own choices come from a generator of its own seeded with `seed`: a player's
    /// decisions are input, and must leave the game's random numbers to the game.
    AutoplayBot(PlayInput& input, float frameSeconds, std::uint64_t seed)
        : input_(input),
          scene_(input.Scene()),
          frame_(frameSeconds),
          rng_(seed ^ 0x9E3779B97F4A7C15ull) {}
    /// Plays `throws` throws, telling `progress` (when given) what each throw did; returns a
    /// summary of the game afterwards.
    nlohmann::json Play(int throws, std::ostream* progress = nullptr);

  private:
    void Frames(int n);
    void PointerAt(platform::Input::EventType type, float worldX, float worldY);
    bool WaitForThrowingCube(double maxSeconds);
    bool CloseMilestoneScreen();
    bool CloseAd();
    void MaybeTakeBuff();
    int CubesOffTheBoard() const;

    int Below(int n);
    float Between(float lo, float hi);

    PlayInput& input_;
    platform::Scene& scene_;
    float frame_;
    std::mt19937_64 rng_;
    int bombs_ = 0, colorCubes_ = 0, milestones_ = 0;
    int offBoard_ = 0;  // the most cubes seen off the board after a throw
};
