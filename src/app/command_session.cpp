/*
 * Turns JSON commands into input for a game scene that runs on a virtual clock. A line is checked
 * and parsed, dispatched by its "cmd", validated by one handler, passed to the play input and
 * answered with one JSON object. Handlers for pointer, clicks, keys and the like then run one
 * frame, so the game has met the input before the answer goes back. The preference store is open
 * from construction, and "set" may write to it until another command starts the scene, which takes
 * the store over. The recorder is made before the scene and the input after both, and that order
 * matters.
 */
#include "app/command_session.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <thread>

#include "app/json_line.h"
#include "app/pointer_routing.h"
#include "app/run_limits.h"
#include "app/state_dump.h"
#include "app/termination.h"
#include "core/start_scenarios.h"
#include "cubes/pointer_point.h"
#include "platform/ads/test_ad_network.h"
#include "platform/scene/camera.h"
#include "ui/interface_canvas.h"
#include "ui/ui_controller.h"

using nlohmann::json;

namespace {

json Error(const std::string& text) {
    return {{"ok", false}, {"error", text}};
}

// The member `name` of an object, or null when it has none.
const json* Field(const json& object, const char* name) {
    // The pointer leads into the command itself, so it is good only as long as that object lives.
    // A member present with the JSON value null still gives a pointer, which is why callers test
    // the type as well.
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// Unsigned is tested first because the library's is_number_integer() is true for unsigned values
// too: 18446744073709551615 read as a signed 64-bit number would become -1 and pass the range
// test. A number written as 5.0 is a float to the parser and gives nothing, as does 2147483648.
std::optional<int> Int32(const json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= std::uint64_t(INT_MAX)) return int(u);
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i >= INT_MIN && i <= INT_MAX) return int(i);
    }
    return std::nullopt;
}

// [x, y] with two numbers that are finite as floats, or nothing.
std::optional<glm::vec2> FinitePoint(const json* v) {
    // A null pointer means the member was missing, so callers can pass the result of Field
    // straight in.
    if (!v || !v->is_array() || v->size() != 2) return std::nullopt;
    if (!(*v)[0].is_number() || !(*v)[1].is_number()) return std::nullopt;
    const double x = (*v)[0].get<double>(), y = (*v)[1].get<double>();
    constexpr double kLargest = std::numeric_limits<float>::max();
    // The range is tested on doubles, before narrowing: 1e39 is a finite double but lies beyond
    // the largest float, about 3.4e38. The test is a negated <= so that a NaN fails it too.
    if (!(std::fabs(x) <= kLargest && std::fabs(y) <= kLargest)) return std::nullopt;
    return glm::vec2(float(x), float(y));
}

// %g prints at most six significant digits, so even -3.40282e+38 takes 12 characters and two such
// numbers fit the buffer easily.
std::string PointText(glm::vec2 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", double(p.x), double(p.y));
    return text;
}

}  // namespace

// Opens the store but starts no scene, so the runner can still change the settings and "set"
// commands can still prepare the store.
CommandSession::CommandSession(const Options& o) : store_(OpenStore(o.dataDir)) {
    // The step of every later frame: 50 fps gives 0.02 s, so advancing one second runs 50 frames.
    frame_ = 1.0f / float(o.fps);
    settings.dataDir = o.dataDir;
    settings.headless = true;
    settings.notifications = o.notifications.empty() ? "store" : o.notifications;
    settings.notificationIntent = o.notificationIntent;
    settings.screenWidth = o.width;
    settings.screenHeight = o.height;
    // Read once here and not at the scene's start, so time spent on "set" commands does not shift
    // the game's clock.
    settings.clockStart = WallClockNow();
}

// Handlers may throw: apart from a broken scenario table, a standard exception becomes an error
// answer here and the session can take the next line.
json CommandSession::HandleLine(const std::string& line) {
    // The parser's message would quote the bad bytes; say where they are instead.
    if (const auto bad = FirstInvalidUtf8Byte(line))
        return Error("bad command: the line is not UTF-8 text (byte " + std::to_string(*bad + 1) +
                     ")");
    try {
        return Handle(json::parse(line));
    } catch (const json::exception& e) {
        // Besides parse errors, this takes the type errors that the JSON accessors throw inside a
        // handler.
        return Error(std::string("bad command: ") + e.what());
    } catch (const ScenarioTableError&) {
        throw;  // the game's own data is broken: no command can run, the runner stops
    } catch (const std::exception& e) {
        // Must stay the last handler: json::exception derives from std::exception, so an earlier
        // place would swallow it and lose the "bad command" wording.
        return Error(std::string("command failed: ") + e.what());
    }
}

json CommandSession::Handle(const json& cmd) {
    static const char* kCommands =
        "advance, pointer, click, choose, key, aim, wheel, type, app, ads, state or set";
    const json* nameField = cmd.is_object() ? Field(cmd, "cmd") : nullptr;
    // An array, a bare number or a "cmd" that is not a string gets the list of commands as its
    // answer instead of a type error.
    if (!nameField || !nameField->is_string())
        return Error(std::string("a command is an object with \"cmd\": ") + kCommands);
    const std::string name = nameField->get<std::string>();
    // Dispatched ahead of EnsureStarted, because starting the scene moves the store away and "set"
    // could no longer write to it.
    if (name == "set") return Set(cmd);
    // Even an unknown command name starts the scene, and "set" is refused from then on.
    EnsureStarted();
    if (name == "advance") return Advance(cmd);
    if (name == "pointer") return Pointer(cmd);
    if (name == "key") return Key(cmd);
    if (name == "aim") return Aim(cmd);
    if (name == "wheel") return Wheel(cmd);
    if (name == "app") return App(cmd);
    if (name == "ads") return Ads(cmd);
    // No frame runs for this one, so the dump shows the scene just as the previous command left
    // it.
    if (name == "state") return DumpState(*scene_);
    if (name == "click") return Click(cmd);
    if (name == "choose") return Choose(cmd);
    if (name == "type") return Type(cmd);
    return Error("unknown command \"" + name + "\": use " + kCommands);
}

// The flag is set before the scene is looked at, so QuitRequested() turns true even when no scene
// was ever started and there is nothing to leave.
void CommandSession::Quit() {
    if (quit_) return;
    quit_ = true;
    if (!scene_) return;
    input_->App(replay::AppEvent::Quit);
    // Comes after the quit event, so the recorder finishes with the scene as the quit left it.
    if (recorder_) recorder_->Finish(*scene_);
}

// Asking for the scene starts it, which ends the time in which "set" is allowed.
platform::Scene& CommandSession::Scene() {
    EnsureStarted();
    return *scene_;
}
void CommandSession::EnsureStarted() {
    // The scene pointer doubles as the "started" flag, which makes repeated calls free of effect.
    if (scene_) return;
    // the replay starts from the store as the scene finds it, before the scene's own writes
    if (!settings.dataDir.empty())
        recorder_ = std::make_unique<ReplayRecorder>(
            settings.dataDir, ReplayRecorder::Header(settings, *store_, seed));
    // From here store_ is null. The recorder's header reads *store_, so it has to be built above
    // this line.
    scene_ = StartGameScene(settings, std::move(store_));
    if (recorder_) recorder_->onNewBest = SendBestReplay;
    // Made last because it needs the running scene and the recorder; the recorder pointer is null
    // when there is no data directory.
    input_ = std::make_unique<PlayInput>(*scene_, recorder_.get());
}
PlayInput& CommandSession::Input() {
    EnsureStarted();
    return *input_;
}
// The end request is looked at before each frame, so one that comes midway leaves the result below
// n, and Advance reports that as a failure. When paced, the sleep comes on top of the frame's own
// work, so the run takes at least as long as its virtual time.
long CommandSession::RunFrames(long n, bool paced) {
    long done = 0;
    for (; done < n && !TerminationRequested(); ++done) {
        // a paced frame also lasts its time on the wall clock, as the network's answers do
        if (paced) std::this_thread::sleep_for(std::chrono::duration<double>(frame_));
        input_->Frame(frame_);
    }
    return done;
}

json CommandSession::Set(const json& cmd) {
    // Also guards the writes below: store_ is null once the scene has started.
    if (scene_) return Error("set must come before the scene starts");
    const json* pref = Field(cmd, "pref");
    // The key is checked only for being a non-empty string. It is not compared with any list, so a
    // misspelled name is stored and answered with ok.
    if (!pref || !pref->is_string() || pref->get<std::string>().empty())
        return Error("set needs \"pref\": the name of a stored key");
    const std::string key = pref->get<std::string>();
    const json* intValue = Field(cmd, "int");
    const json* textValue = Field(cmd, "text");
    // Both sides are equal when both members are given or neither is, so exactly one gets through.
    if (!intValue == !textValue) return Error("set needs one of \"int\" or \"text\"");
    if (textValue) {
        if (!textValue->is_string()) return Error("set: \"text\" must be a string");
        store_->SetString(key, textValue->get<std::string>());
    } else {
        const std::optional<int> v = Int32(*intValue);
        if (!v) return Error("set: \"int\" must be a whole number from -2147483648 to 2147483647");
        store_->SetInt(key, *v);
    }
    return {{"ok", true}};
}

json CommandSession::Advance(const json& cmd) {
    const json* field = Field(cmd, "seconds");
    // -1 stands for a missing or non-numeric value and fails the range test that follows.
    const double seconds = field && field->is_number() ? field->get<double>() : -1.0;
    // Written as a negation so that a NaN is refused as well.
    if (!(seconds >= 0.0 && seconds <= kMaxRunSeconds))
        return Error("advance needs \"seconds\": a number from 0 to 86400");
    const json* paced = Field(cmd, "paced");
    if (paced && !paced->is_boolean()) return Error("\"paced\" is true or false");
    // Rounds to the nearest frame: at 60 fps, 0.02 s is 1.2 frames and runs 1, while 0.005 s runs
    // none. Truncation would lose frames, since 1/60 as a float is slightly too large and one
    // second divided by it comes to just under 60.
    const long frames = std::lround(seconds / frame_);
    const long ran = RunFrames(frames, paced && paced->get<bool>());
    // The process was asked to end during the run; the frame count and time tell the caller how
    // far the game got.
    if (ran < frames)
        return {{"ok", false},
                {"error", "stopped after " + std::to_string(ran) + " frames: the game is ending"},
                {"frames", ran},
                {"time", scene_->time.time}};
    return {{"ok", true}, {"frames", ran}, {"time", scene_->time.time}};
}

json CommandSession::Pointer(const json& cmd) {
    static const std::map<std::string, platform::Input::EventType> kActions = {
        {"press", platform::Input::EventType::Press},
        {"move", platform::Input::EventType::Move},
        {"release", platform::Input::EventType::Release}};
    const json* actionField = Field(cmd, "action");
    // A missing or non-string action becomes the empty string, which is not in the map, so both
    // cases end in the error below.
    const std::string action =
        actionField && actionField->is_string() ? actionField->get<std::string>() : "";
    const auto type = kActions.find(action);
    if (type == kActions.end())
        return Error(actionField ? "unknown pointer action " + JsonLine(*actionField) +
                                       ": use press, move or release"
                                 : "pointer needs \"action\": press, move or release");
    // Resolved before any input is sent: a command with a bad point changes nothing and runs no
    // frame.
    const PointerAim aim = AimPointer(cmd);
    if (!aim.error.empty()) return Error("pointer: " + aim.error);
    // The event goes in ahead of the frame that handles it. As each command runs its own frame, a
    // press and its release fall in different frames, as a drag needs.
    input_->Pointer(type->second, aim.screen);
    RunFrames(1);
    return {{"ok", true}, {"screen", {aim.screen.x, aim.screen.y}}};
}

// "world" wins when a command holds both kinds of point. The result's error text is empty exactly
// when the screen point may be used.
CommandSession::PointerAim CommandSession::AimPointer(const json& cmd) const {
    const glm::vec2 size(scene_->screen.width, scene_->screen.height);
    // The edges count as on the screen: with a width of 1080, x = 0 and x = 1080 both pass.
    const auto onScreen = [size](glm::vec2 p) {
        return p.x >= 0 && p.y >= 0 && p.x <= size.x && p.y <= size.y;
    };
    if (const json* world = Field(cmd, "world")) {
        const std::optional<glm::vec2> p = FinitePoint(world);
        if (!p) return {{}, "\"world\" needs two finite numbers [x, y]"};
        // Converted to pixels first, then held to the same bounds as a point given in pixels.
        const glm::vec2 screen = PointerScreenPoint(*scene_, p->x, p->y);
        if (!onScreen(screen))
            return {{},
                    "world point " + PointText(*p) + " is off the screen (at " + PointText(screen) +
                        ")"};
        return {screen, ""};
    }
    if (const json* screenField = Field(cmd, "screen")) {
        const std::optional<glm::vec2> p = FinitePoint(screenField);
        if (!p) return {{}, "\"screen\" needs two finite numbers [x, y]"};
        if (!onScreen(*p))
            return {{},
                    "screen point " + PointText(*p) + " is outside the " +
                        std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) +
                        " screen (pixels, origin bottom-left)"};
        return {*p, ""};
    }
    return {{}, "needs \"world\" or \"screen\""};
}

json CommandSession::Click(const json& cmd) {
    const json* field = Field(cmd, "widget");
    if (!field || !field->is_string()) return Error("click needs \"widget\": a widget's name");
    const std::string widget = field->get<std::string>();
    UIController* ui = UIController::Instance;
    // Without a UI controller the pointer stays null and the answer is the same as for an unknown
    // name.
    platform::Widget* w = ui ? ui->FindWidget(widget) : nullptr;
    if (!w || !InterfaceCanvas::Instance) return Error("no widget \"" + widget + "\"");
    // A click that did not land is still answered with ok, since the command itself was carried
    // out; a script has to look at "landed".
    const bool landed = input_->Click(*w);
    RunFrames(1);
    return {{"ok", true}, {"landed", landed}};
}

json CommandSession::Choose(const json& cmd) {
    const json* field = Field(cmd, "widget");
    const json* option = Field(cmd, "option");
    if (!field || !field->is_string() || !option)
        return Error("choose needs \"widget\": a dropdown's name, and \"option\": its index");
    const std::optional<int> index = Int32(*option);
    if (!index) return Error("choose: \"option\" must be a whole number");
    const std::string widget = field->get<std::string>();
    UIController* ui = UIController::Instance;
    // The cast gives null both for an unknown name and for a widget of another type, so the two
    // share one error.
    auto* dropdown = ui ? dynamic_cast<platform::Dropdown*>(ui->FindWidget(widget)) : nullptr;
    if (!dropdown || !InterfaceCanvas::Instance) return Error("no dropdown \"" + widget + "\"");
    // The index is checked only for being a 32-bit whole number; whether the dropdown took it
    // shows in "landed".
    const bool chosen = input_->Choose(*dropdown, *index);
    RunFrames(1);
    return {{"ok", true}, {"landed", chosen}};
}

json CommandSession::Key(const json& cmd) {
    const json* key = Field(cmd, "key");
    platform::Canvas* canvas = InterfaceCanvas::CurrentCanvas();
    // Comparing JSON with a string is simply false for other types, so a numeric key falls through
    // to the error. Backspace and return also need a current canvas and end in that same error
    // without one.
    if (key && *key == "back")
        input_->Pointer(platform::Input::EventType::Back, {});
    else if (key && *key == "backspace" && canvas)
        input_->Key(replay::KeyPress::Backspace);
    else if (key && *key == "return" && canvas)
        input_->Key(replay::KeyPress::Return);
    else if (key && *key == "throw")  // Space, or Enter while no field is being edited
        input_->Throw();
    else
        return Error("key needs \"key\": \"back\", \"backspace\", \"return\" or \"throw\"");
    RunFrames(1);
    return {{"ok", true}};
}

json CommandSession::Aim(const json& cmd) {
    const json* value = Field(cmd, "value");
    // The type test has to come first, as reading a string as a number would throw. Exactly -1 and
    // 1 are allowed.
    if (!value || !value->is_number() || !std::isfinite(value->get<double>()) ||
        std::abs(value->get<double>()) > 1.0)
        return Error("aim needs \"value\": a number from -1 (left) to 1 (right), 0 at rest");
    input_->Aim(value->get<float>());
    RunFrames(1);
    return {{"ok", true}};
}

json CommandSession::Wheel(const json& cmd) {
    const json* notches = Field(cmd, "notches");
    if (!notches || !notches->is_number() || !std::isfinite(notches->get<double>()))
        return Error("wheel needs \"notches\": a number, > 0 away from the player");
    // The same command also carries "world" or "screen", read as for a pointer command; nothing
    // scrolls unless both parts are valid.
    const PointerAim aim = AimPointer(cmd);
    if (!aim.error.empty()) return Error("wheel: " + aim.error);
    const bool scrolled = input_->Scroll(aim.screen, notches->get<float>());
    RunFrames(1);
    return {{"ok", true}, {"scrolled", scrolled}};
}

// Typing reaches the input field being edited, as the keyboard does in the window.
json CommandSession::Type(const json& cmd) {
    const json* text = Field(cmd, "text");
    if (!text || !text->is_string()) return Error("type needs \"text\": a string");
    platform::Canvas* canvas = InterfaceCanvas::CurrentCanvas();
    // An earlier command must have given a field the focus. Otherwise the text is dropped, a frame
    // still runs, and the answer is ok with "typed" false.
    const bool editing = canvas && canvas->FocusedField();
    if (editing) input_->Type(text->get<std::string>());
    RunFrames(1);
    return {{"ok", true}, {"typed", editing}};
}

json CommandSession::App(const json& cmd) {
    const json* event = Field(cmd, "event");
    const std::string e = event && event->is_string() ? event->get<std::string>() : "";
    // Quit goes through Quit() and not straight to the input, so that the quit flag is set and the
    // recorder finished. No frame runs after any of these events.
    if (e == "focusLost")
        input_->App(replay::AppEvent::FocusLost);
    else if (e == "focusGained")
        input_->App(replay::AppEvent::FocusGained);
    else if (e == "pause")
        input_->App(replay::AppEvent::Pause);
    else if (e == "resume")
        input_->App(replay::AppEvent::Resume);
    else if (e == "quit")
        Quit();
    else
        return Error("unknown app event " + (event ? JsonLine(*event) : std::string("(none)")) +
                     ": use focusLost, focusGained, pause, resume or quit");
    return {{"ok", true}};
}

// The desktop's test ads, as a test drives them: the next loads or shows fail, the next SDK
// calls throw, or the player closes or taps the full-screen ad.
json CommandSession::Ads(const json& cmd) {
    using platform::ads::AdFormat;
    platform::ads::TestAdNetwork* ads = platform::ads::TestAdNetwork::Instance;
    if (!ads) return Error("ads: no ad SDK runs in this scene");
    const json* next = Field(cmd, "next");
    const json* action = Field(cmd, "action");
    // True when both or neither are given, as in Set.
    if (!next == !action)
        return Error(
            "ads needs one of \"next\" (loadFail, displayFail or throw) or \"action\" "
            "(close or click)");
    if (action) {
        const std::string a = action->is_string() ? action->get<std::string>() : "";
        if (a != "close" && a != "click")
            return Error("unknown ads action " + JsonLine(*action) + ": use close or click");
        // Closing or tapping concerns the ad on show, so no format is passed and the count is a
        // plain 1.
        const bool done =
            input_->Ads(a == "close" ? replay::AdsForce::Close : replay::AdsForce::Click, {}, 1);
        RunFrames(1);  // the ad's events arrive
        // The member's name follows the action, "closed" or "clicked", and its value is what the
        // input reported.
        return {{"ok", true}, {a == "close" ? "closed" : "clicked", done}};
    }
    std::optional<AdFormat> format;
    if (const json* f = Field(cmd, "format")) {
        // A value that is not a string and an unknown name both come out empty and are refused. An
        // absent "format" leaves it empty without an error, meaning no particular format.
        format = f->is_string() ? platform::ads::FormatNamed(f->get<std::string>()) : std::nullopt;
        if (!format) return Error("ads: \"format\" is banner, interstitial or rewarded");
    }
    int count = 1;
    if (const json* c = Field(cmd, "count")) {
        const std::optional<int> n = Int32(*c);
        if (!n || *n < 1 || *n > 1000)
            return Error("ads: \"count\" is a whole number from 1 to 1000");
        count = *n;
    }
    const std::string n = next->is_string() ? next->get<std::string>() : "";
    // The "throw" case without a format is tested before the one with it, so the second is reached
    // only when a format was wrongly given.
    if (n == "loadFail")
        input_->Ads(replay::AdsForce::FailLoads, format, count);
    else if (n == "displayFail")
        input_->Ads(replay::AdsForce::FailDisplays, format, count);
    else if (n == "throw" && !format)
        input_->Ads(replay::AdsForce::Throw, format, count);
    else if (n == "throw")
        return Error("ads: \"throw\" takes the next SDK calls of any format; leave out \"format\"");
    else
        return Error("unknown ads next " + JsonLine(*next) +
                     ": use loadFail, displayFail or throw");
    // No frame runs here; the pending list is read after the request above, so it already reflects
    // it.
    return {{"ok", true}, {"pending", ads->Describe()["pending"]}};
}
