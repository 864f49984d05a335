#pragma once

namespace platform {

/// The length of one frame at the game's 60 Hz: the virtual clock of the headless runner, of
/// screenshots and of tests.
inline constexpr float kFrameSeconds = 1.0f / 60.0f;

/// The scene's clocks. Game time runs at `timeScale` times real time; physics steps in fixed
/// slices of game time.
struct Time {
    float timeScale = 1.0f;
    float deltaTime = 0.0f;          ///< scaled length of this frame
    float unscaledDeltaTime = 0.0f;  ///< real length of this frame
    double time = 0.0;               ///< game seconds since the scene started
    double unscaledTime = 0.0;       ///< real seconds since the scene started
    float fixedDeltaTime = 0.02f;
    long frameCount = 0;
    int targetFrameRate = 60;
};

/// What the game may ask of the screen.
struct Screen {
    int width = 540;
    int height = 960;
    float dpi = 96.0f;
    int refreshNumerator = 60;
    int refreshDenominator = 1;
    bool neverSleep = false;
    bool multiTouch = true;
};

}  // namespace platform
