#pragma once

#include <string>

#include "platform/paths/game_files.h"
#include "platform/scene/scene.h"

/// Builds the game scene: the camera, every controller, the templates with their values, and
/// what starts the game once the scene has started.
struct GameSceneOptions {
    enum class Start {
        LoadingScreen,  ///< the loading screen, then the game (as the app starts)
        AtOnce,         ///< the game in the first frame (tests of the game itself)
        Never,          ///< nothing: the caller starts it
    };
    std::string dataDir = platform::GameDataDir();  ///< the game's own data
    /// The player's data directory: the build configuration's overrides and the remote
    /// configuration kept between runs; empty for neither.
    std::string saveDir;
    Start start = Start::LoadingScreen;
    /// Talks to the online service (data/services.json, or the one in saveDir): the remote
    /// configuration, the player's record and the leaderboard. The app does; the game's tests
    /// stay offline unless they start a server.
    bool onlineService = true;
};

void BuildGameScene(platform::Scene& scene, const GameSceneOptions& options = {});
