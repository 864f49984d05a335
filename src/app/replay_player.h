#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/play_input.h"
#include "app/replay_format.h"

/// What playing a replay again gave, and whether it agreed with what the replay says of itself.
struct ReplayOutcome {
    bool whole = false;           ///< read to an end record whose hash matches
    bool consistent = true;       ///< every check, game over and the end claim agreed
    std::string problem;          ///< the first thing wrong, if anything
    std::int64_t score = 0;       ///< the replayed game's score (at its game over, or at the end)
    std::int64_t startScore = 0;  ///< the score that game had when the replay took it up
    std::uint64_t throws = 0;
    std::uint64_t checksum = 0;
    long frames = 0;
    int gameOvers = 0;
    bool endedInGameOver = false;
    double seconds = 0;  ///< real seconds of play
    nlohmann::json ToJson() const;
};

/// Plays a replay on a scene built as the replay's session found it (its store, remote values,
/// seeds, screen and locale), in a data directory of its own that it removes afterwards.
class ReplayPlayer {
  public:
    /// The player of `bytes`, or null with `error` set (not a replay, another build).
    static std::unique_ptr<ReplayPlayer> Open(const std::string& bytes, std::string& error);
    /// The same for a replay already read back from its bytes.
    static std::unique_ptr<ReplayPlayer> Open(replay::Replay replay, std::string& error);
    ~ReplayPlayer();

    /// Plays the records up to and including the next frame; false once the replay is over.
    bool Step();
    /// The length of the frame the last Step played (its recorded real time).
    float LastFrameSeconds() const { return lastFrame_; }
    platform::Scene& Scene() { return *scene_; }
    const nlohmann::json& Header() const { return replay_.header; }
    /// Plays what is left and says how it went.
    ReplayOutcome Finish();

  private:
    ReplayPlayer() = default;
    void Fail(const std::string& problem);
    void Apply(const replay::Record& r);
    void RunFrame(float seconds);

    replay::Replay replay_;
    std::string dataDir_;
    std::unique_ptr<platform::Scene> scene_;
    std::unique_ptr<PlayInput> input_;
    std::size_t next_ = 0;
    std::optional<float> lastFrameLength_;
    std::optional<float> expectedScale_;
    std::uint64_t repeatLeft_ = 0;
    float lastFrame_ = 0;
    int seenGameOvers_ = 0;
    long lastGameOverFrame_ = -1;
    ReplayOutcome outcome_;
};

/// `cube-toss --headless --verify FILE`: prints the outcome as one JSON line; 0 only when the
/// replay is whole and agrees with itself, 1 when it does not, 2 when it cannot be read.
int RunVerify(const Options& options, std::ostream& out);
/// Reads a replay file of at most `maxBytes`; false with `error` set.
bool ReadReplayFile(const std::string& path, std::string& bytes, std::string& error);
