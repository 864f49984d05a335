#include "app/command_session.h"

#include <cmath>
#include <map>

#include "app/pointer_routing.h"
#include "app/state_dump.h"
#include "cubes/pointer_point.h"
#include "platform/scene/camera.h"
#include "ui/interface_canvas.h"
#include "ui/ui_controller.h"

using nlohmann::json;

namespace {
constexpr float kFrame = platform::kFrameSeconds;
}  // namespace

CommandSession::CommandSession(const Options& o) : store_(OpenStore(o.dataDir)) {
    settings.dataDir = o.dataDir;
    settings.screenWidth = o.width;
    settings.screenHeight = o.height;
}

json CommandSession::Handle(const json& cmd) {
    const std::string name = cmd.value("cmd", "");
    if (name == "set") return Set(cmd);
    EnsureStarted();
    if (name == "advance") return Advance(cmd.value("seconds", 0.0));
    if (name == "pointer") return Pointer(cmd);
    if (name == "key") return Key(cmd);
    if (name == "app") return App(cmd);
    if (name == "state") return DumpState(*scene_);
    if (name == "click") return Click(cmd.value("widget", ""));
    return {{"ok", false}, {"error", "unknown command \"" + name + "\""}};
}

platform::Scene& CommandSession::Scene() {
    EnsureStarted();
    return *scene_;
}
void CommandSession::EnsureStarted() {
    if (!scene_) scene_ = StartGameScene(settings, std::move(store_));
}
void CommandSession::RunFrames(int n) {
    for (int i = 0; i < n; ++i) scene_->Frame(kFrame);
}

json CommandSession::Set(const json& cmd) {
    if (scene_) return {{"ok", false}, {"error", "set must come before the scene starts"}};
    const std::string key = cmd.value("pref", "");
    if (key.empty()) return {{"ok", false}, {"error", "set needs \"pref\""}};
    if (cmd.contains("int") && cmd["int"].is_number_integer())
        store_->SetInt(key, cmd["int"].get<int>());
    else if (cmd.contains("text") && cmd["text"].is_string())
        store_->SetString(key, cmd["text"].get<std::string>());
    else
        return {{"ok", false}, {"error", "set needs \"int\" or \"text\""}};
    return {{"ok", true}};
}

json CommandSession::Advance(double seconds) {
    const int frames = int(std::lround(std::max(0.0, seconds) / kFrame));
    RunFrames(frames);
    return {{"ok", true}, {"frames", frames}, {"time", scene_->time.time}};
}

json CommandSession::Pointer(const json& cmd) {
    static const std::map<std::string, platform::Input::EventType> kActions = {
        {"press", platform::Input::EventType::Press},
        {"move", platform::Input::EventType::Move},
        {"release", platform::Input::EventType::Release}};
    const auto action = kActions.find(cmd.value("action", ""));
    if (action == kActions.end()) return {{"ok", false}, {"error", "pointer needs an action"}};
    glm::vec2 screen;
    if (cmd.contains("world") && cmd["world"].is_array() && cmd["world"].size() == 2) {
        if (!scene_->mainCamera) return {{"ok", false}, {"error", "no camera"}};
        screen =
            PointerScreenPoint(*scene_, cmd["world"][0].get<float>(), cmd["world"][1].get<float>());
    } else if (cmd.contains("screen") && cmd["screen"].is_array() && cmd["screen"].size() == 2) {
        screen = {cmd["screen"][0].get<float>(), cmd["screen"][1].get<float>()};
    } else {
        return {{"ok", false}, {"error", "pointer needs \"world\" or \"screen\""}};
    }
    RoutePointer(*scene_, action->second, screen);
    RunFrames(1);
    return {{"ok", true}, {"screen", {screen.x, screen.y}}};
}

json CommandSession::Click(const std::string& widget) {
    UIController* ui = UIController::Instance;
    platform::Widget* w = ui ? ui->FindWidget(widget) : nullptr;
    if (!w || !InterfaceCanvas::Instance)
        return {{"ok", false}, {"error", "no widget \"" + widget + "\""}};
    platform::Canvas& canvas = InterfaceCanvas::Instance->canvas;
    canvas.Layout(scene_->screen.width, scene_->screen.height);
    const bool landed = canvas.Click(*w);
    RunFrames(1);
    return {{"ok", true}, {"landed", landed}};
}

json CommandSession::Key(const json& cmd) {
    if (cmd.value("key", "") != "back")
        return {{"ok", false}, {"error", "only the back key exists"}};
    scene_->input.Queue(platform::Input::EventType::Back);
    RunFrames(1);
    return {{"ok", true}};
}

json CommandSession::App(const json& cmd) {
    const std::string e = cmd.value("event", "");
    if (e == "focusLost")
        scene_->NotifyFocus(false);
    else if (e == "focusGained")
        scene_->NotifyFocus(true);
    else if (e == "pause")
        scene_->NotifyPause(true);
    else if (e == "resume")
        scene_->NotifyPause(false);
    else if (e == "quit") {
        scene_->NotifyQuit();
        quit_ = true;
    } else
        return {{"ok", false}, {"error", "unknown app event \"" + e + "\""}};
    return {{"ok", true}};
}
