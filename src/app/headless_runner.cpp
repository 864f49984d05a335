#include "app/headless_runner.h"

#include <cmath>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/autoplay_bot.h"
#include "app/game_session.h"
#include "app/state_dump.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/camera.h"
#include "ui/interface_canvas.h"
#include "ui/ui_controller.h"

using nlohmann::json;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPointerDepth = 11.0f;

class HeadlessSession {
public:
    explicit HeadlessSession(const Options& o) : options_(o) {
        settings_.dataDir = o.dataDir;
        store_ = OpenStore(o.dataDir);
    }

    json Handle(const json& cmd) {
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

    bool QuitRequested() const { return quit_; }
    platform::Scene& Scene() {
        EnsureStarted();
        return *scene_;
    }
    void EnsureStarted() {
        if (!scene_) scene_ = StartGameScene(settings_, std::move(store_));
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) scene_->Frame(kFrame);
    }

private:
    json Set(const json& cmd) {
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

    json Advance(double seconds) {
        const int frames = int(std::lround(std::max(0.0, seconds) / kFrame));
        RunFrames(frames);
        return {{"ok", true}, {"frames", frames}, {"time", scene_->time.time}};
    }

    json Pointer(const json& cmd) {
        static const std::map<std::string, platform::Input::EventType> kActions = {
            {"press", platform::Input::EventType::Press},
            {"move", platform::Input::EventType::Move},
            {"release", platform::Input::EventType::Release}};
        const auto action = kActions.find(cmd.value("action", ""));
        if (action == kActions.end()) return {{"ok", false}, {"error", "pointer needs an action"}};
        glm::vec2 screen;
        if (cmd.contains("world") && cmd["world"].is_array() && cmd["world"].size() == 2) {
            if (!scene_->mainCamera) return {{"ok", false}, {"error", "no camera"}};
            const glm::vec3 world = scene_->mainCamera->WorldPointAtDepth(
                cmd["world"][0].get<float>(), cmd["world"][1].get<float>(), kPointerDepth);
            const glm::vec3 s = scene_->mainCamera->WorldToScreenPoint(world);
            screen = {s.x, s.y};
        } else if (cmd.contains("screen") && cmd["screen"].is_array() && cmd["screen"].size() == 2) {
            screen = {cmd["screen"][0].get<float>(), cmd["screen"][1].get<float>()};
        } else {
            return {{"ok", false}, {"error", "pointer needs \"world\" or \"screen\""}};
        }
        scene_->input.Queue(action->second, screen);
        if (InterfaceCanvas::Instance) {
            platform::Canvas& canvas = InterfaceCanvas::Instance->canvas;
            canvas.Layout(scene_->screen.width, scene_->screen.height);
            if (action->second == platform::Input::EventType::Press) canvas.PointerDown(screen);
            if (action->second == platform::Input::EventType::Move) canvas.PointerMove(screen);
            if (action->second == platform::Input::EventType::Release) canvas.PointerUp(screen);
        }
        RunFrames(1);
        return {{"ok", true}, {"screen", {screen.x, screen.y}}};
    }

    json Click(const std::string& widget) {
        UIController* ui = UIController::Instance;
        platform::Widget* w = ui ? ui->FindWidget(widget) : nullptr;
        if (!w || !InterfaceCanvas::Instance) return {{"ok", false}, {"error", "no widget \"" + widget + "\""}};
        platform::Canvas& canvas = InterfaceCanvas::Instance->canvas;
        canvas.Layout(scene_->screen.width, scene_->screen.height);
        const bool landed = canvas.Click(*w);
        RunFrames(1);
        return {{"ok", true}, {"landed", landed}};
    }

    json Key(const json& cmd) {
        if (cmd.value("key", "") != "back") return {{"ok", false}, {"error", "only the back key exists"}};
        scene_->input.Queue(platform::Input::EventType::Back);
        RunFrames(1);
        return {{"ok", true}};
    }

    json App(const json& cmd) {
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

    Options options_;
    SessionSettings settings_;
    std::unique_ptr<platform::PreferenceStore> store_;
    std::unique_ptr<platform::Scene> scene_;
    bool quit_ = false;
};

void Prepare(const Options& options) {
    if (options.seed) platform::Random::Seed(*options.seed);
}

}  // namespace

int RunHeadless(const Options& options, std::istream& commands, std::ostream& answers) {
    Prepare(options);
    HeadlessSession session(options);
    std::ifstream file;
    std::istream* in = &commands;
    if (!options.script.empty()) {
        file.open(options.script);
        if (!file) {
            std::cerr << "cannot read script " << options.script << "\n";
            return 2;
        }
        in = &file;
    }
    std::string line;
    while (!session.QuitRequested() && std::getline(*in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        json answer;
        try {
            answer = session.Handle(json::parse(line));
        } catch (const json::exception& e) {
            answer = {{"ok", false}, {"error", std::string("bad command: ") + e.what()}};
        }
        answers << answer.dump() << std::endl;
    }
    return 0;
}

int RunAutoplay(const Options& options, std::ostream& out) {
    Prepare(options);
    HeadlessSession session(options);
    platform::Scene& scene = session.Scene();
    AutoplayBot bot(scene);
    const json summary = bot.Play(options.autoplay);
    scene.NotifyQuit();
    out << summary.dump() << std::endl;
    return 0;
}
