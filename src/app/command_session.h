#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "app/game_session.h"
#include "app/options.h"
#include "app/play_input.h"
#include "app/replay_recorder.h"
#include "app/session_seed.h"
#include "platform/device/device.h"

/// Answers the JSON-lines commands of the headless protocol on a game scene: time, pointer,
/// clicks, keys, app events, state dumps and store preparation. The windowed runner uses it
/// too, to play a script before it takes a screenshot.
class CommandSession {
  public:
    explicit CommandSession(const Options& o);
    /// The answer to one line of input, whatever its bytes: a line that is not a command gets
    /// {"ok":false,"error":...} and the session goes on.
    nlohmann::json HandleLine(const std::string& line);
    nlohmann::json Handle(const nlohmann::json& cmd);
    /// A quit command, or the game itself asking to quit (the update button).
    bool QuitRequested() const { return quit_ || platform::Device::QuitRequested(); }
    /// Leaves the game as the app's quit does (the game saves), once: later calls do nothing.
    void Quit();
    platform::Scene& Scene();
    void EnsureStarted();
    /// Runs up to `n` frames, fewer when the process is asked to end; returns how many ran.
    /// Paced, each frame also waits its 1/60 s of wall time (for a real server's answers).
    long RunFrames(long n, bool paced = false);
    /// Settings for the scene (screen size, dpi) before it starts.
    SessionSettings settings;
    /// The seed the runner dealt the session with, for its replay.
    SessionSeed seed;
    /// Every frame and input goes through here (and into the session's replay).
    PlayInput& Input();
    /// The session's replay (null when nothing is recorded: no data directory).
    ReplayRecorder* Recorder() { return recorder_.get(); }
    /// The length of one frame of the virtual clock (--fps).
    float FrameSeconds() const { return frame_; }

  private:
    nlohmann::json Set(const nlohmann::json& cmd);
    nlohmann::json Advance(const nlohmann::json& cmd);
    nlohmann::json Pointer(const nlohmann::json& cmd);
    /// The screen point a pointer command aims at, or why it cannot be pressed.
    struct PointerAim {
        glm::vec2 screen{0.0f};
        std::string error;
    };
    PointerAim AimPointer(const nlohmann::json& cmd) const;
    nlohmann::json Click(const nlohmann::json& cmd);
    nlohmann::json Choose(const nlohmann::json& cmd);
    /// Types text into the input field that has the focus, as a keyboard would.
    nlohmann::json Type(const nlohmann::json& cmd);
    nlohmann::json Key(const nlohmann::json& cmd);
    /// The keyboard's or a game controller's aim, held from now on: -1 (left) to 1 (right).
    nlohmann::json Aim(const nlohmann::json& cmd);
    /// The mouse wheel over a point of the screen.
    nlohmann::json Wheel(const nlohmann::json& cmd);
    nlohmann::json App(const nlohmann::json& cmd);
    nlohmann::json Ads(const nlohmann::json& cmd);

    std::unique_ptr<platform::PreferenceStore> store_;
    std::unique_ptr<platform::Scene> scene_;
    std::unique_ptr<ReplayRecorder> recorder_;
    std::unique_ptr<PlayInput> input_;
    float frame_ = platform::kFrameSeconds;
    bool quit_ = false;
};
