#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "online/leaderboard_data.h"
#include "platform/net/database.h"
#include "platform/net/http_client.h"
#include "platform/net/service_config.h"
#include "platform/scene/component.h"
#include "platform/scene/single_instance.h"

namespace platform {
class GameObject;
class Widget;
}  // namespace platform
class FlagDecider;
class ProfileHandler;

/// The player's record in the online record tree ("UsersV2/<userId>"): created whole on the
/// first contact from a device (from the scores the device holds), read back and merged on
/// every later start (a higher local best goes up), and written field by field, each write
/// followed by "lastUpdateTime"; writes queued before the record is known wait for it. Without
/// network it works from the preference store and the cached leaderboard. Also holds the
/// leaderboard state of this start.
class OnlineDbManager : public platform::Component,
                        public platform::SingleInstance<OnlineDbManager> {
  public:
    static constexpr const char* kServiceText = "CubeTossService";

    std::string UserData = "UsersV2";
    platform::GameObject* leaderboardScreen = nullptr;
    std::string userId;
    std::optional<platform::net::DatabaseReference> dbReference;
    std::string Username;
    std::int64_t Score = 0;
    std::int32_t Rank = 0;
    std::string UsernameText, ScoreText;
    int dependencyStatus = 0;  ///< 0: the backend is available
    /// The leaderboard screen's no-internet label, shown by an offline start with no cached
    /// leaderboard.
    platform::Widget* internetMessage = nullptr;
    /// The nickname's handler, told when a name has been loaded (set in the scene).
    ProfileHandler* profileHandler = nullptr;
    /// Set in the scene: takes the flag read from the record.
    FlagDecider* FlagController = nullptr;
    std::optional<LeaderboardClass> LeaderboardDatas;
    std::int32_t PlayerGlobalPlacement = 0;
    std::int32_t bundleVersionCode = 1;

    /// Set by the scene before Awake: where the service answers, and the player's data
    /// directory (the device identifier, the sign-in secret and the write queue). Without a
    /// service the manager stays offline.
    platform::net::ServiceConfig config;
    std::string dataDir;
    bool online = false;
    /// The web client to send through; the manager makes (and pumps) its own when none is set.
    platform::net::HttpClient* http = nullptr;

    /// Called when a read or the merge changed what the interface shows.
    std::function<void()> onProfileChanged;
    /// Called when this start's leaderboard download has ended (well or not) and when the
    /// offline start has taken over the cached reply: the rows are built from here.
    std::function<void()> onLeaderboardData;
    /// The download of this start has finished (or none was started).
    bool JsonRequestDone() const { return jsonRequestDone_; }
    /// The rows come from the ranking kept by an earlier download: this start is offline, or
    /// its download failed.
    bool RankingIsKept() const { return rankingKept_; }
    /// This start's download failed (no answer or an error status).
    bool DownloadFailed() const { return downloadFailed_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void SetScore(std::int64_t score);
    void SetFlag(std::int32_t flag);
    void SetVersion(std::int32_t version);
    void SetUsername(const std::string& username);

    void GetScore(std::function<void(std::int64_t)> callback);
    void GetFlag(std::function<void(std::int32_t)> callback);
    void GetVersion(std::function<void(std::int32_t)> callback);
    void GetName(std::function<void(std::string)> callback);

    void SetGlobalPlacement(std::int32_t rank);
    bool InternetReachable() const;
    /// The best score the record is known to hold online; -1 until it has been read.
    std::int64_t KnownOnlineScore() const { return knownOnlineScore_; }
    bool LoggedIn() const { return loggedIn_; }
    /// The record of this device has been read or created in this start.
    bool HasRecord() const { return hasRecord_; }
    platform::net::DatabaseClient* Database() { return database_.get(); }

  private:
    platform::Task OnlineLogin();
    void ConfigureOnlineDb();
    void LoadUserData();
    void CreateRecord();
    void LoadOfflineData();
    /// Takes over the ranking kept under "PreviousLeaderBoardData"; false when none is kept.
    bool TakeKeptRanking();
    platform::Task DownloadWhenRecordIsWritten();
    void StartLeaderboardDownload();
    void MergeScore(std::int64_t stored);
    void ApplyFlag(std::int32_t flag);
    platform::net::DatabaseReference Node() const;
    bool CanWrite() const { return !userId.empty() && dbReference.has_value(); }
    void Read(const std::string& child,
              std::function<void(const platform::net::DataSnapshot&)> then);

    std::unique_ptr<platform::net::HttpClient> ownHttp_;
    std::unique_ptr<platform::net::DatabaseClient> database_;
    std::int64_t knownOnlineScore_ = -1;
    bool loggedIn_ = false;
    bool hasRecord_ = false;
    bool jsonRequestDone_ = true;
    bool rankingKept_ = false;
    bool downloadFailed_ = false;
    /// Answers still on their way when the manager goes check this before touching it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
