#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

#include "platform/scene/scene.h"

/// A simple player for demos and smoke tests: drags the throwing cube to a random x and
/// throws it, as a finger would, through the same pointer input as the window.
class AutoplayBot {
  public:
    explicit AutoplayBot(platform::Scene& scene) : scene_(scene) {}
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

    platform::Scene& scene_;
    int bombs_ = 0, colorCubes_ = 0, milestones_ = 0;
    int offBoard_ = 0;  // the most cubes seen off the board after a throw
};
