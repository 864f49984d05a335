/*
 * Plays a replay again in a headless game scene and tells whether the game agrees with what the
 * file claims. Open refuses a header from another build or architecture, then prepares a temporary
 * data folder, the store and the seeds before it starts the scene. Step runs one frame at a time,
 * first handing the records before it to the game or comparing them with its state. The first
 * disagreement is kept while play goes on, and Finish runs what is left and weighs the result
 * against the end record. RunVerify turns all this into a line of JSON and an exit code.
 */
#include "app/replay_player.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/game_session.h"
#include "app/json_line.h"
#include "app/replay_recorder.h"
#include "app/session_seed.h"
#include "app/sim_checksum.h"
#include "core/game_controller.h"
#include "platform/log/log.h"
#include "platform/services/remote_config.h"

#ifndef CUBE_VERSION
// Must be a string literal, since Open joins it to the literal beside it in an error message.
#define CUBE_VERSION "dev"
#endif

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A replay of a whole day of play is a few megabytes; more is not a replay of ours.
constexpr std::uintmax_t kLargestReplay = 64u << 20;

// mkdtemp replaces the X's in place and creates the folder, so `pattern` then holds its real name.
// An empty TMPDIR counts as unset; an empty result means that no folder was made.
std::string MakeTempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cube-toss-replay-XXXXXX";
    if (!mkdtemp(pattern.data())) return "";
    return pattern;
}

// The session's settings as the header keeps them; false when a field is missing or odd.
bool SettingsOf(const json& h, SessionSettings& s) {
    // contains() comes first because operator[] on a const object must not be asked for a missing
    // key.
    const json* screen = h.contains("screen") ? &h["screen"] : nullptr;
    const json* refresh = h.contains("refresh") ? &h["refresh"] : nullptr;
    if (!screen || !screen->is_array() || screen->size() != 2 ||
        !(*screen)[0].is_number_integer() || !(*screen)[1].is_number_integer() || !refresh ||
        !refresh->is_array() || refresh->size() != 2 || !h.contains("dpi") ||
        !h["dpi"].is_number() || !h.contains("seed") || !h["seed"].is_number_unsigned() ||
        !h.contains("prefs") || !h["prefs"].is_object() || !h.contains("locale") ||
        !h["locale"].is_string())
        return false;
    // Clamped so that a header cannot ask for an empty or enormous screen: 0 becomes 1 and 20000
    // becomes 16384, the same ceiling that Resize records get.
    s.screenWidth = std::clamp((*screen)[0].get<int>(), 1, 16384);
    s.screenHeight = std::clamp((*screen)[1].get<int>(), 1, 16384);
    s.dpi = h["dpi"].get<float>();
    // Only the pair's shape was checked above; an entry that is not an integer falls back here, to
    // 60 over 1.
    s.refreshNumerator = (*refresh)[0].is_number_integer() ? (*refresh)[0].get<int>() : 60;
    s.refreshDenominator = (*refresh)[1].is_number_integer() ? (*refresh)[1].get<int>() : 1;
    s.systemLocale = h["locale"].get<std::string>();
    s.headless = true;  // a replay meets no network: what it brought from one is in the file
    s.notifications = "store";
    // Optional: without it the settings keep the clock start they already had.
    if (h.contains("clockStart") && h["clockStart"].is_number_integer())
        s.clockStart = h["clockStart"].get<std::int64_t>();
    return true;
}

}  // namespace

json ReplayOutcome::ToJson() const {
    // Both are needed: a replay that is cut short can agree with the game as far as it goes, and
    // is then consistent but not whole.
    json j = {{"ok", whole && consistent},
              {"whole", whole},
              {"consistent", consistent},
              {"score", score},
              {"startScore", startScore},
              {"throws", throws},
              {"checksum", replay::ToHex(checksum)},
              {"frames", frames},
              {"gameOvers", gameOvers},
              {"endedInGameOver", endedInGameOver},
              {"seconds", std::round(seconds * 1000.0) / 1000.0}};
    if (!problem.empty()) j["problem"] = problem;
    return j;
}

std::unique_ptr<ReplayPlayer> ReplayPlayer::Open(const std::string& bytes, std::string& error) {
    // A damaged replay is passed on too; the other overload plays it as long as its header can be
    // used.
    return Open(replay::Parse(bytes), error);
}

std::unique_ptr<ReplayPlayer> ReplayPlayer::Open(replay::Replay replay, std::string& error) {
    std::unique_ptr<ReplayPlayer> p(new ReplayPlayer());
    p->replay_ = std::move(replay);
    const json& h = p->replay_.header;
    // Without a header there is nothing to set the game up from, so what Parse found becomes the
    // error.
    if (!h.is_object() || h.empty()) {
        error = p->replay_.problem;
        return nullptr;
    }
    // value() falls back only when the key is missing; a field of another type throws, which
    // RunVerify catches.
    const std::string build = h.value("build", ""), arch = h.value("arch", "");
    if (build != CUBE_VERSION) {
        error = "the replay was made by build " + build + ", this is build " CUBE_VERSION;
        return nullptr;
    }
    if (arch != ReplayArch()) {
        error = "the replay was made on " + arch + ", this is " + ReplayArch() +
                ": its floating point would not play the same";
        return nullptr;
    }
    SessionSettings settings;
    if (!SettingsOf(h, settings)) {
        error = "the replay's header lacks the session's settings";
        return nullptr;
    }
    // Made only after the header has passed, so a refused replay leaves no folder behind. From
    // here on the player's destructor removes it, on every way out.
    p->dataDir_ = MakeTempDir();
    if (p->dataDir_.empty()) {
        error = "no temporary folder to play the replay in";
        return nullptr;
    }
    settings.dataDir = p->dataDir_;
    // The names come from the fixed list, not from the header, so other entries under "files" are
    // ignored. The files are in place before the store opens and the scene starts on this folder.
    if (h.contains("files") && h["files"].is_object())
        for (const char* name : ReplayRecorder::kPlayFiles)
            if (h["files"].contains(name) && h["files"][name].is_string()) {
                std::ofstream out(p->dataDir_ + "/" + name, std::ios::binary);
                out << h["files"][name].get<std::string>();
            }
    auto store = OpenStore(p->dataDir_);
    // Preferences come as integers, as text, or as an object whose "bytes" holds hex for text that
    // JSON cannot carry. Values of other kinds are passed over.
    for (const auto& [key, value] : h["prefs"].items()) {
        if (value.is_number_integer())
            store->SetInt(key, value.get<int>());
        else if (value.is_string())
            store->SetString(key, value.get<std::string>());
        else if (value.is_object() && value.contains("bytes") && value["bytes"].is_string())
            store->SetString(key, replay::FromHex(value["bytes"].get<std::string>()));
    }
    // Seeded before the scene starts, so that whatever it draws while starting already follows the
    // session's seed.
    SeedGenerators({h["seed"].get<std::uint64_t>(), h.value("player", std::string()),
                    h.value("seedGiven", false)});
    p->scene_ = StartGameScene(settings, std::move(store));
    // No recorder: playing a replay does not record another one.
    p->input_ = std::make_unique<PlayInput>(*p->scene_, nullptr);
    // A replay that is not whole is still played; its problem stays in the outcome unless a
    // disagreement in play replaces it.
    p->outcome_.whole = p->replay_.problem.empty() && p->replay_.end.has_value();
    if (!p->outcome_.whole) p->outcome_.problem = p->replay_.problem;
    return p;
}

ReplayPlayer::~ReplayPlayer() {
    // The scene goes before its folder, so that it no longer uses the files when they are removed.
    // The error_code form keeps a failed removal from throwing out of a destructor.
    scene_.reset();
    input_.reset();
    if (!dataDir_.empty()) {
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }
}

void ReplayPlayer::Fail(const std::string& problem) {
    if (!outcome_.consistent) return;  // the first fault is the one to read
    outcome_.consistent = false;
    // Replaces a problem noted by Open. The number is that of the frames completed so far. Nothing
    // stops here: the caller goes on playing.
    outcome_.problem = "frame " + std::to_string(outcome_.frames) + ": " + problem;
}

void ReplayPlayer::RunFrame(float seconds) {
    // A length that is negative, over a second or not finite is reported and then played as 0, so
    // it never reaches the simulation, while the frame still counts and later frame numbers stay
    // in step.
    if (!std::isfinite(seconds) || seconds < 0.0f || seconds > 1.0f) {
        Fail("a frame of " + std::to_string(seconds) + " s");
        seconds = 0.0f;
    }
    // The recorded scale is compared, never set: the game has to arrive at it by itself. It holds
    // until the next TimeScale record, and the match must be exact.
    if (expectedScale_ && *expectedScale_ != scene_->time.timeScale)
        Fail("the time scale is " + std::to_string(scene_->time.timeScale) +
             " where the replay had " + std::to_string(*expectedScale_));
    input_->Frame(seconds);
    lastFrame_ = seconds;
    ++outcome_.frames;
    // Looks at the game's counter after the frame and notes the frame's number if it rose, which
    // is what a GameOver record and Finish compare with.
    if (const GameController* gc = GameController::Instance;
        gc && gc->gameOverCount > seenGameOvers_) {
        seenGameOvers_ = gc->gameOverCount;
        lastGameOverFrame_ = outcome_.frames;
    }
}

void ReplayPlayer::Apply(const replay::Record& r) {
    using replay::Tag;
    // Values are checked before they are cast or passed on, so a damaged record becomes a Fail and
    // not an input that no runner could have made.
    switch (r.tag) {
        case Tag::Frame:
        case Tag::Repeat:
            break;  // Step plays the frames
        case Tag::TimeScale:
            expectedScale_ = r.a;
            break;
        case Tag::Pointer:
            if (r.kind > std::uint8_t(platform::Input::EventType::Back) || !std::isfinite(r.a) ||
                !std::isfinite(r.b))
                Fail("a pointer event that no input makes");
            else
                input_->Pointer(platform::Input::EventType(r.kind), {r.a, r.b});
            break;
        case Tag::Click:
            if (platform::Widget* w = PlayInput::WidgetAt(r.path))
                input_->Click(*w);
            else
                Fail("a click on a widget the interface does not have");
            break;
        case Tag::Choose:
            // A dynamic_cast of null gives null, so a missing widget and one that is no dropdown
            // fail alike. The option is clamped while still 64 bits wide, before it narrows to
            // int.
            if (auto* d = dynamic_cast<platform::Dropdown*>(PlayInput::WidgetAt(r.path)))
                input_->Choose(*d, int(std::clamp<std::int64_t>(r.number, -1, 1 << 20)));
            else
                Fail("a choice in a dropdown the interface does not have");
            break;
        case Tag::Key:
            // Any kind other than 0 plays as Return.
            input_->Key(r.kind == 0 ? replay::KeyPress::Backspace : replay::KeyPress::Return);
            break;
        case Tag::Throw:
            input_->Throw();
            break;
        case Tag::Aim:
            if (!std::isfinite(r.a) || r.a < -1 || r.a > 1)
                Fail("an aim that no key or stick makes");
            else
                input_->Aim(r.a);
            break;
        case Tag::Scroll:
            if (!std::isfinite(r.a) || !std::isfinite(r.b) || !std::isfinite(r.c))
                Fail("a wheel turn that no wheel makes");
            else
                input_->Scroll({r.a, r.b}, r.c);
            break;
        case Tag::Text:
            input_->Type(r.text);
            break;
        case Tag::App:
            if (r.kind <= std::uint8_t(replay::AppEvent::Quit))
                input_->App(replay::AppEvent(r.kind));
            else
                Fail("an app event that does not exist");
            break;
        case Tag::Ads: {
            std::optional<platform::ads::AdFormat> format;
            // 0 to 2 name a format, 255 leaves it empty for any, and 3 to 254 are refused below.
            if (r.format <= 2) format = platform::ads::AdFormat(r.format);
            if (r.kind > std::uint8_t(replay::AdsForce::Click) || (r.format > 2 && r.format != 255))
                Fail("an ad outcome that does not exist");
            else
                input_->Ads(replay::AdsForce(r.kind), format,
                            int(std::min<std::uint64_t>(r.count, 1000)));
            break;
        }
        case Tag::Remote: {
            // These values go straight to the remote configuration and not through PlayInput, and
            // only once the text has parsed.
            std::string error;
            if (auto values = platform::RemoteConfig::ParseValues(r.text, error))
                platform::RemoteConfig::ActivateValues(*values);
            else
                Fail("remote values that do not read: " + error);
            break;
        }
        case Tag::Resize:
            // Capped before the cast, since a count such as 2^32 + 5 would otherwise narrow to 5.
            input_->Resize(int(std::min<std::uint64_t>(r.count, 16384)),
                           int(std::min<std::uint64_t>(r.height, 16384)));
            break;
        case Tag::Check:
            TraceState(*scene_, "play");
            if (SimulationChecksum(*scene_) != r.checksum)
                Fail("the game no longer agrees with the replay's check");
            break;
        case Tag::GameOver: {
            const GameController* gc = GameController::Instance;
            // The record must follow directly on the frame that ended the game: if that was frame
            // 500, both numbers are 500 here. One more frame in between and they differ.
            if (lastGameOverFrame_ != outcome_.frames || !gc)
                Fail("the replay has a game over where the game played on");
            else if (gc->lastGameScore != r.number || std::uint64_t(gc->lastGameThrows) != r.count)
                Fail("a game ended at " + std::to_string(gc->lastGameScore) +
                     " where the replay says " + std::to_string(r.number));
            break;
        }
        case Tag::End:
            break;
    }
}

bool ReplayPlayer::Step() {
    // A run is played one frame per call, before any further record is read, so the records behind
    // it wait until the whole run is over.
    if (repeatLeft_ > 0) {
        --repeatLeft_;
        RunFrame(*lastFrameLength_);
        return true;
    }
    const auto& records = replay_.records;
    while (next_ < records.size()) {
        // Moves on before the record is used, so one that fails is not met again.
        const replay::Record& r = records[next_++];
        if (r.tag == replay::Tag::Frame) {
            lastFrameLength_ = r.a;
            RunFrame(r.a);
            return true;
        }
        if (r.tag == replay::Tag::Repeat) {
            if (!lastFrameLength_ || r.count == 0) {
                Fail("a run of frames with no frame before it");
                continue;
            }
            // A Repeat of 3 plays one frame now and leaves 2 for the next calls.
            repeatLeft_ = r.count - 1;
            RunFrame(*lastFrameLength_);
            return true;
        }
        // Everything between two frames is applied in the same call as the later frame. Records
        // after the last frame are still applied in the call that returns false.
        Apply(r);
    }
    return false;
}

ReplayOutcome ReplayPlayer::Finish() {
    while (Step()) {
    }
    const GameController* gc = GameController::Instance;
    ReplayOutcome& o = outcome_;
    o.gameOvers = seenGameOvers_;
    // True only when the very last frame ended a game. The result is then read from the finished
    // game, and otherwise from the one still running.
    o.endedInGameOver = lastGameOverFrame_ >= 0 && lastGameOverFrame_ == o.frames;
    o.score = !gc ? 0 : o.endedInGameOver ? gc->lastGameScore : gc->PlayerScore;
    o.throws = std::uint64_t(!gc ? 0 : o.endedInGameOver ? gc->lastGameThrows : gc->throwsThisGame);
    // the game the replay is of took up the stored board only when it is the session's first
    const int gamesBefore = o.endedInGameOver ? seenGameOvers_ - 1 : seenGameOvers_;
    o.startScore =
        gamesBefore == 0 ? replay::StoredNumber(replay_.header["prefs"], "PlayerScore") : 0;
    o.checksum = SimulationChecksum(*scene_);
    o.seconds = scene_->time.unscaledTime;
    // Without an end record there is no claim to compare. The tests run from frames to score to
    // final state, and only the first difference is reported, if play itself has not failed
    // already.
    if (const auto& end = replay_.end) {
        if (std::uint64_t(o.frames) != end->frames)
            Fail("the replay claims " + std::to_string(end->frames) + " frames");
        else if (end->number != o.score || end->count != o.throws)
            Fail("the replay claims a score of " + std::to_string(end->number) + " in " +
                 std::to_string(end->count) + " throws");
        else if (end->checksum != o.checksum)
            Fail("the replay claims another final state");
    }
    return o;
}

bool ReadReplayFile(const std::string& path, std::string& bytes, std::string& error) {
    std::error_code ec;
    // The size is asked first, so a file over the limit is refused without being loaded.
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path + ": " + ec.message();
        return false;
    }
    if (size > kLargestReplay) {
        error = path + " is larger than any replay (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened has failed without reaching its end, and is told apart here
    // from one read through.
    if (!in && !in.eof()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// Returns 0 when the replay is whole and the game agrees, 1 when it is refused or disagrees, and 2
// when the file cannot be read. Each of these ways out prints one JSON line.
int RunVerify(const Options& options, std::ostream& out) {
    std::string bytes, error;
    if (!ReadReplayFile(options.verify, bytes, error)) {
        out << JsonLine({{"ok", false}, {"error", error}}) << std::endl;
        return 2;
    }
    try {
        std::unique_ptr<ReplayPlayer> player = ReplayPlayer::Open(bytes, error);
        if (!player) {
            out << JsonLine({{"ok", false}, {"error", error}}) << std::endl;
            return 1;
        }
        const ReplayOutcome outcome = player->Finish();
        json answer = outcome.ToJson();
        answer["build"] = player->Header().value("build", "");
        // who it deals the game to: the service ranks a replay only for its own player
        answer["player"] = player->Header().value("player", "");
        answer["seedGiven"] = player->Header().value("seedGiven", false);
        out << JsonLine(answer) << std::endl;
        return outcome.whole && outcome.consistent ? 0 : 1;
    } catch (const std::exception& e) {
        // a header field of the wrong kind, and the like: a file we did not write
        out << JsonLine(
                   {{"ok", false}, {"error", std::string("not a replay of ours: ") + e.what()}})
            << std::endl;
        return 1;
    }
}
