#include "online/online_db_manager.h"

#include <charconv>
#include <ctime>

#include "core/game_controller.h"
#include "core/hud.h"
#include "core/number_format.h"
#include "online/flag_decider.h"
#include "online/flag_sprites.h"
#include "online/name_text.h"
#include "online/online_services.h"
#include "online/profile_handler.h"
#include "online/user_record.h"
#include "platform/device/device_id.h"
#include "platform/log/log.h"
#include "platform/net/url_text.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/services/crash_log.h"
#include "platform/ui/widget.h"
#include "services/notification_manager.h"

using platform::CrashLog;
using platform::Log;
using platform::net::DataSnapshot;
using platform::net::DbTask;
using platform::net::HttpOutcome;
using platform::net::HttpResponse;

namespace {

/// A stored number as its text parses; nullopt (logged) for anything else.
template <class T>
std::optional<T> ParseNumber(const std::string& text, const char* what) {
    // The whole text must be the number: "500" gives 500, while "", " 500", "500x" and a value too
    // large for T are refused.
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) {
        Log::Error(std::string("Stored ") + what + " is not a number: " + text);
        return std::nullopt;
    }
    return value;
}

std::string LocalDateTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return text;
}

}  // namespace

void OnlineDbManager::Awake() {
    RegisterInstance(this);
}

void OnlineDbManager::Start() {
    if (Instance != this) return;
    // A scene without the online service (the game's own tests) has no player record at all.
    if (!online || config.service.empty()) return;
    userId = platform::DeviceIdentifier(dataDir);
    UserData = "UsersV2";
    // The identifier itself stays out of the log: it is random per install, and the same seed
    // must give the same log.
    Log::Info(std::string("userId: ") + (userId.empty() ? "none" : "ready"));
    {
        if (!http && OnlineServices::Instance) http = &OnlineServices::Instance->Http();
        if (!http) {
            ownHttp_ = std::make_unique<platform::net::HttpClient>();
            http = ownHttp_.get();
        }
        platform::net::DatabaseClient::Options options{config.service, dataDir, userId};
        options.holdWrites = true;
        std::weak_ptr<bool> alive = alive_;
        options.onNewIdentity = [this, alive](const std::string& id) {
            if (alive.expired()) return;
            userId = id;
            hasRecord_ = false;
            knownOnlineScore_ = -1;
            if (loggedIn_) ConfigureOnlineDb();
        };
        options.onSignedInAfresh = [this, alive] {
            if (!alive.expired() && loggedIn_) ConfigureOnlineDb();
        };
        database_ = std::make_unique<platform::net::DatabaseClient>(*http, std::move(options));
        dbReference = database_->Root();
        http->Reach().Probe(*http, config.health);
    }
    StartCoroutine(OnlineLogin());
}

// With no shared web client in the scene the manager hands the network's answers to the game
// itself, once per frame on the main thread.
void OnlineDbManager::Update() {
    if (ownHttp_) ownHttp_->Pump();
}

void OnlineDbManager::OnDestroy() {
    // Dropping alive_ first makes the callbacks of outstanding requests return at once. The
    // reference, the database and the client then go in the reverse order of their making, since
    // the database sends through the client.
    alive_.reset();
    dbReference.reset();
    database_.reset();
    // A borrowed client is left set, as it belongs to someone else. Only a pointer to the
    // manager's own client is cleared, just before that client is destroyed.
    if (http == ownHttp_.get()) http = nullptr;
    ownHttp_.reset();
}

bool OnlineDbManager::InternetReachable() const {
    return http && http->Reach().IsReachable();
}

// Uses dbReference without a check, so CanWrite() must hold before the call. The setters and Read
// test it themselves, and CreateRecord runs only from an answer to Read.
platform::net::DatabaseReference OnlineDbManager::Node() const {
    return dbReference->Child(UserData).Child(userId);
}

platform::Task OnlineDbManager::OnlineLogin() {
    co_await platform::NextFrame();
    // Reachability is known from the first answer (or failure) of the probe and the sign-in:
    // at once with the server refusing, within the connect limit when nothing answers.
    if (http)
        co_await platform::WaitUntil([this] {
            return http->Reach().Current() != platform::net::Reachability::State::Unknown;
        });
    dependencyStatus = 0;
    platform::PreferenceStore& prefs = scene().Prefs();
    if (InternetReachable()) {
        ConfigureOnlineDb();
        // Storing the service name here is what lets a later offline start take the branch below.
        // A device that has never got this far online loads nothing when offline.
        prefs.SetString("autoloadLogin", "failed");
        prefs.SetString("lastLoginService", kServiceText);
    } else if (prefs.GetString("lastLoginService") == kServiceText) {
        LoadOfflineData();
    }
    // Means the login step is over, not that the record is loaded: the reads begun above may still
    // be on their way. hasRecord_ tells about the record.
    loggedIn_ = true;
    CrashLog::Append("OnlineDb: login step done, online " +
                     std::string(InternetReachable() ? "yes" : "no"));
}

// Reads one field of the player's node, or the whole node for an empty name. The callback runs
// only on a completed read; when offline, without an id or after a failure it is not called at
// all, so callers must not wait for it.
void OnlineDbManager::Read(const std::string& child,
                           std::function<void(const DataSnapshot&)> then) {
    if (!InternetReachable() || !CanWrite()) return;
    platform::net::DatabaseReference ref = child.empty() ? Node() : Node().Child(child);
    // The callers' callbacks capture the manager itself, so a weak pointer travels along to tell
    // whether it still exists when the answer comes.
    std::weak_ptr<bool> alive = alive_;
    ref.GetValue()->ContinueWith([then = std::move(then), child, alive](const DbTask& task) {
        if (alive.expired()) return;
        if (task.IsFaulted() || !task.IsCompleted()) {
            Log::Warning("Online read of '" + child +
                         "' failed: " + platform::net::OutcomeName(task.Outcome()));
            return;
        }
        then(task.Result());
    });
}

void OnlineDbManager::ConfigureOnlineDb() {
    if (!InternetReachable()) {
        LoadOfflineData();
        return;
    }
    CrashLog::Append("OnlineDb: configuring the user record");
    // Writes queued by earlier starts wait until here: sent to a record the service lacks, they
    // would make a record of those fields alone.
    Read("", [this](const DataSnapshot& node) {
        if (node.Exists()) {
            if (database_) database_->ReleaseWrites();
            LoadUserData();
        } else {
            CreateRecord();
        }
    });
}

void OnlineDbManager::LoadUserData() {
    if (!InternetReachable()) {
        LoadOfflineData();
        StartLeaderboardDownload();
        return;
    }
    Read("", [this](const DataSnapshot& node) {
        if (!node.Exists()) return;
        hasRecord_ = true;
        // The fields are read one by one, so a missing or unreadable one does not hold back the
        // others.
        GetScore([this](std::int64_t stored) { MergeScore(stored); });
        GetFlag([this](std::int32_t flag) { ApplyFlag(flag); });
        GetVersion([this](std::int32_t version) {
            // GetVersion gives -1 when the field is missing. Otherwise the record is written only
            // on a difference: 3 stored with build 4 writes 4, while 4 stored writes nothing.
            if (version == -1 || version != bundleVersionCode) SetVersion(bundleVersionCode);
        });
        GetName([this](std::string name) {
            Username = name;
            scene().Prefs().SetString("nick-name", name);
            if (profileHandler) profileHandler->UpdateNickName();
            UsernameText = name;
            if (onProfileChanged) onProfileChanged();
        });
    });
    // The download does not wait for the reads above; the rows and the profile are filled
    // independently.
    StartLeaderboardDownload();
    CrashLog::Append("OnlineDb: loading the user data");
}

// The merged best also becomes the game's best in memory: after a reinstall (local 0, online
// 500) a game over at 120 must not store 120 and overwrite the 500 online.
void OnlineDbManager::MergeScore(std::int64_t stored) {
    platform::PreferenceStore& prefs = scene().Prefs();
    knownOnlineScore_ = stored;
    const std::int64_t local =
        ParseNumber<std::int64_t>(prefs.GetString("PlayerBestScore", "0"), "best score")
            .value_or(0);
    const std::int64_t merged = std::max(stored, local);
    Score = merged;
    prefs.SetString("PlayerBestScore", std::to_string(merged));
    ScoreText = std::to_string(merged);
    if (GameController* gc = GameController::Instance; gc && gc->PlayerBestScore < merged) {
        gc->PlayerBestScore = merged;
        if (Hud* hud = Hud::Current())
            hud->ShowBestScore(true, gc->BestScorePrefix(false) + ConvertScoresToSplitted(merged));
    }
    // A best made offline goes up now, not only once it is beaten again.
    if (local > stored) SetScore(local);
    if (onProfileChanged) onProfileChanged();
}

// A record made before this device knew its country holds the default flag: the country known
// here wins and goes up in its place. The player can only ever choose a country.
void OnlineDbManager::ApplyFlag(std::int32_t flag) {
    platform::PreferenceStore& prefs = scene().Prefs();
    const int local = prefs.GetInt("PLAYER_FLAG", kDefaultFlag);
    // Only a real country replaces the default: a local value that is negative or itself the
    // default leaves the record's flag as it is.
    if (flag == kDefaultFlag && local >= 0 && local < kDefaultFlag) {
        Log::Info("Record holds the default flag; keeping flag " + std::to_string(local));
        flag = local;
    }
    // With a controller the flag is handed to it; without one it is stored and written to the
    // record here.
    if (FlagController) {
        FlagController->SetFlagNumber(flag);
    } else {
        prefs.SetInt("PLAYER_FLAG", flag);
        SetFlag(flag);
    }
    if (onProfileChanged) onProfileChanged();
}

// A new record starts from what the device holds: a player who played before the first online
// start (or whose record the service lost) keeps the best, the scores and the board.
void OnlineDbManager::CreateRecord() {
    platform::PreferenceStore& prefs = scene().Prefs();
    const std::string nickname = prefs.GetString("nick-name", "");
    const std::int64_t best = std::max<std::int64_t>(
        0, ParseNumber<std::int64_t>(prefs.GetString("PlayerBestScore", "0"), "best score")
               .value_or(0));
    if (GameController* gc = GameController::Instance) gc->openInfoPopup = true;
    knownOnlineScore_ = best;
    Score = best;
    const User user(nickname, best, userId, prefs.GetInt("PLAYER_FLAG", kDefaultFlag),
                    bundleVersionCode, TimeStampText());
    Node().SetValueFirst(nlohmann::json::parse(user.ToJson()));
    if (database_) database_->ReleaseWrites();
    hasRecord_ = true;
    StartCoroutine(DownloadWhenRecordIsWritten());
    // default stats
    Username = nickname;
    if (profileHandler) profileHandler->UpdateNickName();
    if (onProfileChanged) onProfileChanged();
    CrashLog::Append("OnlineDb: record created, default stats");
}

// The ranking reads the record tree: asked before the new record has reached it, the reply
// would not know the player yet.
platform::Task OnlineDbManager::DownloadWhenRecordIsWritten() {
    // Losing the network or the database also ends the wait; otherwise a write that cannot finish
    // would hold the coroutine forever.
    co_await platform::WaitUntil(
        [this] { return !InternetReachable() || !database_ || database_->PendingWrites() == 0; });
    StartLeaderboardDownload();
}

void OnlineDbManager::LoadOfflineData() {
    platform::PreferenceStore& prefs = scene().Prefs();
    prefs.SetString("lastLoginService", kServiceText);
    Username = prefs.GetString("nick-name", "");
    if (prefs.GetInt("eraseOnce", 0) != 0) {
        Score = ParseNumber<std::int64_t>(prefs.GetString("PlayerBestScore", "0"), "best score")
                    .value_or(0);
    } else {
        prefs.SetInt("eraseOnce", 1);
        Score = 0;
    }
    Rank = prefs.GetInt("PLAYER_GLOBAL_PLACEMENT", 0);
    if (profileHandler) profileHandler->UpdateNickName();
    if (onProfileChanged) onProfileChanged();
    if (TakeKeptRanking()) {
        if (onLeaderboardData) onLeaderboardData();
    } else if (internetMessage) {
        internetMessage->SetActive(true);
    }
    CrashLog::Append("OnlineDb: offline data loaded");
}

bool OnlineDbManager::TakeKeptRanking() {
    platform::PreferenceStore& prefs = scene().Prefs();
    if (!prefs.HasKey("PreviousLeaderBoardData")) return false;
    std::string error;
    std::optional<LeaderboardClass> kept =
        ParseLeaderboard(prefs.GetString("PreviousLeaderBoardData"), error);
    if (!kept) {
        Log::Error("Cached leaderboard is damaged: " + error);
        return false;
    }
    LeaderboardDatas = std::move(kept);
    rankingKept_ = true;
    Rank = std::max(LeaderboardDatas->index, 0);
    SetGlobalPlacement(Rank);
    return true;
}

void OnlineDbManager::SetGlobalPlacement(std::int32_t rank) {
    platform::PreferenceStore& prefs = scene().Prefs();
    prefs.SetInt("PLAYER_GLOBAL_PLACEMENT", rank);
    PlayerGlobalPlacement = prefs.GetInt("PLAYER_GLOBAL_PLACEMENT", rank);
    if (NotificationManager* reminders = NotificationManager::Instance)
        reminders->RefreshWorldRank();
}

// Only a reply that arrived whole and parses replaces the cached leaderboard and the rank:
// a failed request or a garbled body keeps what the last good download left.
void OnlineDbManager::StartLeaderboardDownload() {
    if (!http || config.leaderboard.empty()) return;
    jsonRequestDone_ = false;
    downloadFailed_ = false;
    const std::string url =
        config.leaderboard + "getUserRankV2/" + platform::net::PercentEncode(userId);
    std::weak_ptr<bool> alive = alive_;
    http->Send({"GET", url, {}, {}}, [this, alive](const HttpResponse& r) {
        if (alive.expired()) return;
        jsonRequestDone_ = true;
        if (r.outcome != HttpOutcome::Success) {
            CrashLog::Append(platform::net::OutcomeName(r.outcome));
            Log::Warning("Couldn't get url web result");
            // the ranking kept from an earlier download shows instead, marked as such
            downloadFailed_ = true;
            if (!LeaderboardDatas && !TakeKeptRanking() && internetMessage)
                internetMessage->SetActive(true);
        } else {
            std::string error;
            std::optional<LeaderboardClass> parsed = ParseLeaderboard(r.body, error);
            if (!parsed) {
                Log::Error("Leaderboard reply refused: " + error);
                return;
            }
            Log::Info("get url web result succeded");
            LeaderboardDatas = std::move(parsed);
            rankingKept_ = false;
            platform::PreferenceStore& prefs = scene().Prefs();
            prefs.SetString("PreviousLeaderBoardData", r.body);
            prefs.SetString("LeaderBoardDataTime", LocalDateTimeText());
            Rank = std::max(LeaderboardDatas->index, 0);
            SetGlobalPlacement(Rank);
        }
        if (onLeaderboardData) onLeaderboardData();
    });
}

void OnlineDbManager::SetScore(std::int64_t score) {
    const std::string stamp = TimeStampText();
    if (!CanWrite() || !InternetReachable()) return;
    // never lower the best the record is known to hold
    if (knownOnlineScore_ >= 0 && score < knownOnlineScore_) {
        Log::Warning("Best score " + std::to_string(score) + " is below the online best " +
                     std::to_string(knownOnlineScore_) + "; not uploaded");
        return;
    }
    // Raised at once rather than when the write is confirmed, so a lower score following directly
    // is already measured against it.
    knownOnlineScore_ = score;
    Node().Child("score").SetInt64(score);
    Node().Child("lastUpdateTime").SetString(stamp);
}

void OnlineDbManager::SetFlag(std::int32_t flag) {
    const std::string stamp = TimeStampText();
    // Unlike SetScore this does not ask for a reachable network; the write is handed to the
    // database client either way.
    if (!CanWrite()) return;
    Node().Child("flag").SetInt32(flag);
    Node().Child("lastUpdateTime").SetString(stamp);
}

void OnlineDbManager::SetVersion(std::int32_t version) {
    const std::string stamp = TimeStampText();
    // The preference is set even when the record cannot be written.
    scene().Prefs().SetInt("clientVersion", version);
    if (!CanWrite()) return;
    Node().Child("clientVersion").SetInt32(version);
    Node().Child("lastUpdateTime").SetString(stamp);
}

void OnlineDbManager::SetUsername(const std::string& username) {
    const std::string stamp = TimeStampText();
    if (!CanWrite()) return;
    Node().Child("name").SetString(username);
    Node().Child("lastUpdateTime").SetString(stamp);
}

// A missing score counts as 0, so the local best wins the merge. A value that is not a number is
// logged and gives no callback, which leaves the local best untouched.
void OnlineDbManager::GetScore(std::function<void(std::int64_t)> callback) {
    Read("score", [callback = std::move(callback)](const DataSnapshot& s) {
        if (!s.Exists()) return callback(0);
        if (auto v = ParseNumber<std::int64_t>(s.ValueText(), "online score")) callback(*v);
    });
}

void OnlineDbManager::GetFlag(std::function<void(std::int32_t)> callback) {
    Read("flag", [this, callback = std::move(callback)](const DataSnapshot& s) {
        // With no flag in the record the local one is passed on as if it had been read, and
        // ApplyFlag carries it from there.
        if (!s.Exists()) return callback(scene().Prefs().GetInt("PLAYER_FLAG", kDefaultFlag));
        if (auto v = ParseNumber<std::int32_t>(s.ValueText(), "online flag")) callback(*v);
    });
}

void OnlineDbManager::GetVersion(std::function<void(std::int32_t)> callback) {
    Read("clientVersion", [callback = std::move(callback)](const DataSnapshot& s) {
        // No real version is expected to be -1, so LoadUserData takes it as missing and writes the
        // current one.
        if (!s.Exists()) return callback(-1);
        if (auto v = ParseNumber<std::int32_t>(s.ValueText(), "online version")) callback(*v);
    });
}

void OnlineDbManager::GetName(std::function<void(std::string)> callback) {
    Read("name", [this, callback = std::move(callback)](const DataSnapshot& s) {
        if (s.Exists() && s.Value().is_string())
            return callback(ShowableName(s.Value().get<std::string>()));
        platform::PreferenceStore& prefs = scene().Prefs();
        if (prefs.HasKey("nick-name")) return callback(prefs.GetString("nick-name"));
        const std::string fallback = FallbackName(userId);
        prefs.SetString("nick-name", fallback);
        callback(fallback);
    });
}
