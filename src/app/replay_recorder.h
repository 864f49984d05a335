#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_session.h"
#include "app/replay_format.h"
#include "app/session_seed.h"
#include "platform/scene/scene.h"

/// Records the session being played into the data directory's replays/ folder:
///   current.ctr   the session so far, appended at least once a second of play (a kill loses
///                 at most the last second) and finished when the game quits;
///   previous.ctr  the session before this one, as it was left;
///   best.ctr      the session up to the end of the game that set the best score (or to the
///                 quit, for a best left under way), of the games played from their start:
///                 a game that continues a board stored by an earlier session proves nothing
///                 of how its score was reached, so it is neither kept there nor sent;
///   last-1.ctr .. last-5.ctr  the sessions up to the ends of the last five games, newest first.
/// A replay of a game holds the whole session up to that game's end: the game's scene is
/// built once per session, so a game is played again from the session's start.
/// Hands the replay of a new best to the game's uploader (ReplayRecorder::onNewBest).
void SendBestReplay(const std::string& bytes, std::int64_t score);

/// The kind of machine a replay plays the same on ("x86_64"): floating point is reproduced
/// bit for bit by the same build on the same kind of processor.
std::string ReplayArch();

class ReplayRecorder {
  public:
    static constexpr int kLastGamesKept = 5;
    static constexpr const char* kPlayFiles[] = {"remote_config.json", "review_prompt.json"};

    /// The header of a session about to start on `store`: the build, the seeds, the screen,
    /// the locale and the store as the scene will find it. Secrets never go in.
    static nlohmann::json Header(const SessionSettings& settings,
                                 const platform::PreferenceStore& store, const SessionSeed& seed);
    /// Starts recording in `dataDir`/replays (nothing when `dataDir` is empty).
    ReplayRecorder(const std::string& dataDir, const nlohmann::json& header);

    replay::Writer& Writer() { return writer_; }
    /// After each frame: the checks, the ends of games, the remote values that took effect,
    /// and the once-a-second save.
    void AfterFrame(platform::Scene& scene);
    /// The session ends: current.ctr becomes a finished replay of the game under way, and
    /// best.ctr too when that game holds a new best.
    void Finish(platform::Scene& scene);
    /// Told the finished replay of each game that set a new best (the upload to the service).
    std::function<void(const std::string& bytes, std::int64_t score)> onNewBest;

  private:
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Append();
    void KeepFinished(const std::string& bytes);
    bool Write(const std::string& name, const std::string& bytes);
    /// Whether the game of this session that ends (or stands) now is one played from its start.
    bool PlayedFromItsStart() const { return gameOvers_ > 0 || !startsOnStoredBoard_; }
    void KeepBest(const std::string& bytes, std::int64_t score);

    std::string dir_;
    replay::Writer writer_;
    std::size_t appended_ = 0;
    double lastAppend_ = 0;
    unsigned remoteActivations_ = 0;
    int gameOvers_ = 0;
    std::int64_t best_ = 0;
    bool startsOnStoredBoard_ = false;  ///< the session's first game continues a stored one
    bool failed_ = false;               ///< the folder cannot be written: said once, then quiet
    bool finished_ = false;
};
