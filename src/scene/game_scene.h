#pragma once

#include <string>

#include "platform/scene/scene.h"

/// Builds the game scene: the camera, every controller, the templates with their values, and
/// the component that starts the game once the scene has started.
struct GameSceneOptions {
    std::string dataDir = CUBE_DATA_DIR;
    bool startGame = true;  ///< call LoadGame once the scene has started
};

void BuildGameScene(platform::Scene& scene, const GameSceneOptions& options = {});
