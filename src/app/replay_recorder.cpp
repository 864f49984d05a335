/*
 * Keeps a session of play on disk so that it can be played again. Header gathers what the session
 * starts from, the constructor moves the last recording aside, and AfterFrame then adds records to
 * writer_ after each frame and saves them. Bytes reach the disk in two ways: Append adds only the
 * new ones to current.ctr, while Write replaces a whole file by way of a temporary one. Once
 * failed_ is set, both return at once, though records still gather in memory.
 */
#include "app/replay_recorder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/json_line.h"
#include "app/sim_checksum.h"
#include "core/game_controller.h"
#include "online/replay_uploader.h"
#include "platform/localization/system_locale.h"
#include "platform/log/log.h"
#include "platform/services/remote_config.h"

#ifndef CUBE_VERSION
#define CUBE_VERSION "dev"
#endif
// Floating point is reproduced bit for bit only on the machine kind it was recorded on.
#if defined(__x86_64__)
#define CUBE_ARCH "x86_64"
#elif defined(__aarch64__)
#define CUBE_ARCH "aarch64"
#else
#define CUBE_ARCH "other"
#endif

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A replay may be shown to other players: keys that hold a credential stay out of it.
bool Secret(std::string key) {
    // Lower case comes first, so that a key such as AuthToken matches "token" wherever it stands.
    // Without the unsigned char, bytes above 127 could reach tolower as negative numbers, which is
    // undefined.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : {"secret", "token", "password", "credential"})
        if (key.find(word) != std::string::npos) return true;
    return false;
}

// The files of the data directory that the scene reads as it starts and that change play:
// the remote values kept from an earlier start, the review prompt's quota.
json PlayFiles(const std::string& dataDir) {
    json files = json::object();
    for (const char* name : ReplayRecorder::kPlayFiles) {
        std::ifstream in(dataDir + "/" + name, std::ios::binary);
        // A file that cannot be opened gets no entry at all, and neither does one above 65,536
        // bytes; one of exactly that size still goes in.
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().size() <= 64 * 1024) files[name] = text.str();
    }
    return files;
}

}  // namespace

void SendBestReplay(const std::string& bytes, std::int64_t score) {
    platform::Log::Info("Replay: a new best of " + std::to_string(score) + " is kept as best.ctr");
    if (ReplayUploader::Instance) ReplayUploader::Instance->Send(bytes);
}

std::string ReplayArch() {
    return CUBE_ARCH;
}

json ReplayRecorder::Header(const SessionSettings& settings, const platform::PreferenceStore& store,
                            const SessionSeed& seed) {
    json prefs = json::object();
    for (const auto& [key, value] : store.All()) {
        if (Secret(key)) continue;
        const std::string name = FirstInvalidUtf8Byte(key) ? "" : key;
        if (name.empty()) continue;  // no key of the game's: the game never reads it
        // The JSON type tells the three cases apart: a number, a string, or an object with
        // "bytes". Damaged text cannot go in as a string, because the JSON library throws when it
        // writes out invalid UTF-8.
        if (const int* i = std::get_if<int>(&value))
            prefs[name] = *i;
        else if (const std::string& text = std::get<std::string>(value);
                 !FirstInvalidUtf8Byte(text))
            prefs[name] = text;
        else
            prefs[name] = {{"bytes", replay::ToHex(text)}};  // a damaged text, kept byte for byte
    }
    // The outer list becomes an object because each entry is a pair that begins with a string; the
    // pairs of numbers, such as the screen's, become arrays.
    return {
        {"build", CUBE_VERSION},
        {"arch", CUBE_ARCH},
        {"seed", seed.seed},
        // the device's id deals the cubes with the seed, unless --seed alone did (session_seed.h)
        {"player", seed.player},
        {"seedGiven", seed.given},
        {"screen", {settings.screenWidth, settings.screenHeight}},
        {"dpi", settings.dpi},
        {"refresh", {settings.refreshNumerator, settings.refreshDenominator}},
        {"locale", settings.systemLocale ? *settings.systemLocale : platform::SystemLocale()},
        {"prefs", prefs},
        {"bestAtStart", replay::StoredInteger(store.GetString("PlayerBestScore", "0"))},
        {"clockStart", settings.clockStart.value_or(0)},
        {"files", PlayFiles(settings.dataDir)}};
}

ReplayRecorder::ReplayRecorder(const std::string& dataDir, const json& header) : writer_(header) {
    best_ = header.value("bestAtStart", std::int64_t(0));
    // A stored PlayerScore other than 0 means that the first game carries on an earlier board,
    // which PlayedFromItsStart asks about later.
    if (const auto prefs = header.find("prefs"); prefs != header.end() && prefs->is_object())
        startsOnStoredBoard_ = replay::StoredNumber(*prefs, "PlayerScore") != 0;
    // The count so far is the baseline: only activations after this point become Remote records.
    remoteActivations_ = platform::RemoteConfig::Activations();
    if (dataDir.empty()) {
        failed_ = true;
        return;
    }
    dir_ = dataDir + "/replays";
    std::error_code ec;
    fs::create_directories(dir_, ec);
    // The old file has to move before Append runs, since Append opens current.ctr for appending
    // and would add this session to the end of the last one.
    if (fs::exists(Path("current.ctr"), ec))
        fs::rename(Path("current.ctr"), Path("previous.ctr"), ec);
    if (ec) platform::Log::Warning("Replay: cannot keep the previous session: " + ec.message());
    Append();
}

void ReplayRecorder::AfterFrame(platform::Scene& scene) {
    if (finished_) return;
    const GameController* gc = GameController::Instance;
    if (writer_.Frames() % replay::kCheckEveryFrames == 0) {
        writer_.Check(SimulationChecksum(scene));
        TraceState(scene, "rec");
    }
    // Several activations between two frames give one record, holding the values active now.
    if (const unsigned n = platform::RemoteConfig::Activations(); n != remoteActivations_) {
        remoteActivations_ = n;
        writer_.Remote(platform::RemoteConfig::ValuesJson(platform::RemoteConfig::ActiveValues()));
    }
    if (gc && gc->gameOverCount > gameOvers_) {
        writer_.GameOver(gc->lastGameScore, std::uint64_t(gc->lastGameThrows));
        // This replay stops at the game that just ended, while the session goes on in writer_ and
        // current.ctr.
        const std::string bytes = writer_.Finished(
            gc->lastGameScore, std::uint64_t(gc->lastGameThrows), SimulationChecksum(scene));
        KeepFinished(bytes);
        if (gc->lastGameScore > best_) KeepBest(bytes, gc->lastGameScore);
        // Raised only after KeepBest, which reads the old count: at the first game over it must
        // still be 0, or a game continued from a stored board would pass as played from its start.
        gameOvers_ = gc->gameOverCount;
    }
    // a kill loses at most the last second of play
    if (scene.time.unscaledTime - lastAppend_ >= 1.0) {
        // After a save at 1.2 seconds of unscaled time, the next is due at the first frame from
        // 2.2 on.
        lastAppend_ = scene.time.unscaledTime;
        Append();
    }
}

void ReplayRecorder::Finish(platform::Scene& scene) {
    if (finished_) return;
    finished_ = true;
    const GameController* gc = GameController::Instance;
    const std::int64_t score = gc ? gc->PlayerScore : 0;
    const auto throws = std::uint64_t(gc ? gc->throwsThisGame : 0);
    const std::string bytes = writer_.Finished(score, throws, SimulationChecksum(scene));
    // The finished replay takes the place of the file that Append has been growing.
    Write("current.ctr", bytes);
    // a game left under way with a new best is the best game so far, as it stands
    if (score > best_) KeepBest(bytes, score);
}

void ReplayRecorder::KeepBest(const std::string& bytes, std::int64_t score) {
    // Raised even when the replay is then not kept, so a later game has to beat this score too.
    best_ = score;
    if (!PlayedFromItsStart()) {
        platform::Log::Info("Replay: the new best of " + std::to_string(score) +
                            " continues a board stored by an earlier session, so its replay "
                            "proves nothing of it: best.ctr keeps the best game played whole");
        return;
    }
    Write("best.ctr", bytes);
    if (onNewBest) onNewBest(bytes, score);
}

void ReplayRecorder::Append() {
    if (failed_) return;
    const std::string& bytes = writer_.Bytes();
    std::ofstream out(Path("current.ctr"), std::ios::binary | std::ios::app);
    // appended_ is how much of the writer's bytes is already in the file, so only the rest is
    // written; it moves on only after a good write.
    out.write(bytes.data() + appended_, std::streamsize(bytes.size() - appended_));
    out.flush();
    if (!out) {
        failed_ = true;
        platform::Log::Warning("Replay: cannot write " + Path("current.ctr") +
                               "; this session is not recorded");
        return;
    }
    appended_ = bytes.size();
}

void ReplayRecorder::KeepFinished(const std::string& bytes) {
    if (failed_) return;
    std::error_code ec;
    // Runs from the oldest down, so that no file is overwritten before it has moved: last-4
    // replaces last-5, then last-3 becomes last-4, until last-1 is free.
    for (int i = kLastGamesKept - 1; i >= 1; --i) {
        const std::string from = Path("last-" + std::to_string(i) + ".ctr");
        if (fs::exists(from, ec))
            fs::rename(from, Path("last-" + std::to_string(i + 1) + ".ctr"), ec);
    }
    Write("last-1.ctr", bytes);
}

// Whole or not at all: a new file takes the old one's place only once it is complete.
bool ReplayRecorder::Write(const std::string& name, const std::string& bytes) {
    if (failed_) return false;
    const std::string temp = Path(name + ".new");
    {
        // The inner block closes the stream, and so flushes it, before the rename below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            // Unlike in Append, failed_ stays unset here, so later writes are still tried.
            platform::Log::Warning("Replay: cannot write " + Path(name));
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, Path(name), ec);
    return !ec;
}
