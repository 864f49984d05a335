#include "app/windowed_runner.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>
#include <thread>

#include "app/command_session.h"
#include "app/frame_pacer.h"
#include "app/game_session.h"
#include "app/json_line.h"
#include "app/milestone_overlay.h"
#include "app/play_input.h"
#include "app/pointer_routing.h"
#include "app/replay_player.h"
#include "app/replay_recorder.h"
#include "app/replay_watcher.h"
#include "app/script_file.h"
#include "app/session_seed.h"
#include "app/termination.h"
#include "app/window_placement.h"
#include "app/window_quality.h"
#include "online/replay_uploader.h"
#include "platform/audio/audio_device.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/scene/frame_builder.h"
#include "platform/window/window.h"
#include "ui/interface_canvas.h"
#include "ui/ui_controller.h"

using platform::Input;
using platform::WindowEvent;

namespace {

constexpr float kFrame = platform::kFrameSeconds;
constexpr const char* kWithoutWindow =
    "To watch the game played without a window: cube-toss --headless --autoplay 20 (or "
    "scripts/play).\n";

// The replay to watch, read and parsed once: its header sizes the window, its records play.
struct WatchedReplay {
    bool read = false;
    std::string error;  ///< why the file could not be read, when it could not
    replay::Replay replay;
};

WatchedReplay ReadWatchedReplay(const std::string& path) {
    WatchedReplay watched;
    std::string bytes;
    watched.read = ReadReplayFile(path, bytes, watched.error);
    if (watched.read) watched.replay = replay::Parse(bytes);
    return watched;
}

// The screen size a replay was played on (the options' size when the file does not say).
glm::ivec2 ReplayScreen(const WatchedReplay& watched, const Options& options) {
    glm::ivec2 size(options.width, options.height);
    if (!watched.read) return size;
    const nlohmann::json& header = watched.replay.header;
    if (header.is_object() && header.contains("screen") && header["screen"].is_array() &&
        header["screen"].size() == 2 && header["screen"][0].is_number_integer() &&
        header["screen"][1].is_number_integer())
        size = {std::clamp(header["screen"][0].get<int>(), 200, 16384),
                std::clamp(header["screen"][1].get<int>(), 200, 16384)};
    return size;
}

bool NoDisplay() {
    return !platform::Window::DisplayAvailable();
}

// " (DISPLAY=:0)", or whichever display variable is set, for messages.
std::string DisplayNamed() {
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            return std::string(" (") + name + "=" + value + ")";
    return "";
}

// Whoever sets SDL_VIDEODRIVER=offscreen wants a game drawn where nobody sees it (a test).
bool OffscreenAsked() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::string_view(driver) == "offscreen";
}

void LogWindowSize(const platform::Window& window) {
    const glm::ivec2 size = window.Size();
    const glm::ivec2 drawable = window.DrawableSize();
    std::string line = "Window: " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                       (size.y >= size.x ? " (portrait)" : " (landscape)");
    if (drawable != size)
        line += ", drawn at " + std::to_string(drawable.x) + "x" + std::to_string(drawable.y);
    if (window.Offscreen()) line += ", offscreen";
    platform::Log::Info(line);
}

// The default background until the interface paints its own (a dark navy).
constexpr glm::vec4 kBackground{0.12f, 0.16f, 0.27f, 1.0f};

class WindowedGame {
  public:
    WindowedGame(const Options& o, platform::Window& w, platform::Renderer& r, SessionSeed seed,
                 WatchedReplay watched, StartupFrames startup)
        : options_(o),
          window_(w),
          renderer_(r),
          quality_(o, r),
          seed_(std::move(seed)),
          watched_(std::move(watched)),
          startup_(std::move(startup)) {}

    int Run() {
        if (!options_.replay.empty()) return RunReplay();
        if (!options_.screenshot.empty() && !options_.script.empty())
            return RunScriptForScreenshot();
        StartScene();
        if (!options_.screenshot.empty()) return RunForScreenshot();
        ShowBackground();
        auto last = std::chrono::steady_clock::now();
        while (!quit_) {
            HandleEvents();
            if (quit_) break;
            if (minimized_) {
                // timed play stands still while nobody can see it; the board was saved when
                // the window lost focus
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                last = std::chrono::steady_clock::now();
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            if (options_.frameStats) LogFramePacing(now);
            // a long stall (a dragged window) counts as one slow frame, not a jump in time
            const float dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
            input_->Frame(dt);
            // a driver still drawing the frame before last gets time to catch up
            const bool skipped = renderer_.Busy();
            if (!skipped) Draw();
            using Ms = std::chrono::duration<double, std::milli>;
            const double frameMs = 1000.0 / FramePacer::Rate(scene_->time.targetFrameRate);
            if (options_.frameStats) {
                const auto end = std::chrono::steady_clock::now();
                const double workMs = Ms(end - now).count();
                pacingStats_.FrameWorked(workMs);
                if (const auto line = startup_.FrameWorked(end, workMs)) platform::Log::Info(*line);
            }
            // up to the swap, which may wait for the display; a skipped frame was over budget
            quality_.FrameWorked(skipped ? frameMs : Ms(drawn_ - now).count(), frameMs);
            // the frame rate the game asks for (the settings screen's choice, or the display's)
            std::this_thread::sleep_until(pacer_.Deadline(now, scene_->time.targetFrameRate));
            if (platform::Device::QuitRequested()) quit_ = true;  // the game asked to quit
        }
        input_->App(replay::AppEvent::Quit);
        if (recorder_) recorder_->Finish(*scene_);
        StorePlacement();
        return 0;
    }

  private:
    void StartScene() {
        platform::Device::SetUrlOpener(platform::Window::OpenUrl);
        // a top-ten row of the ranking opens its player's best game in a window of its own
        platform::Device::SetReplayWatcher(WatchReplayInWindow);
        const SessionSettings settings = Settings();
        auto store = OpenStore(options_.dataDir);
        if (!options_.dataDir.empty())
            recorder_ = std::make_unique<ReplayRecorder>(
                options_.dataDir, ReplayRecorder::Header(settings, *store, seed_));
        owned_ = StartGameScene(settings, std::move(store));
        if (recorder_) recorder_->onNewBest = SendBestReplay;
        scene_ = owned_.get();
        input_ = std::make_unique<PlayInput>(*scene_, recorder_.get());
        window_.SetKeepAwake(scene_->screen.neverSleep);
        Resize(window_.Size());
    }

    // The window's first frame: the loading screen's background alone, shown at once. The
    // loading screen's own first frame follows.
    void ShowBackground() {
        const UIController* ui = UIController::Instance;
        if (!ui || !ui->loadingScreen || !ui->loadingScreen->ActiveSelf()) return;
        const auto start = std::chrono::steady_clock::now();
        platform::RenderFrame background;
        background.clearColor = ui->loadingScreen->color;
        renderer_.Draw(background);
        window_.SwapBuffers();
        if (!options_.frameStats) return;
        const auto end = std::chrono::steady_clock::now();
        startup_.FrameWorked(end, std::chrono::duration<double, std::milli>(end - start).count());
    }

    // Watches a replay: its frames at their recorded lengths, the window's own input left out
    // (the game sees only what the replay holds). A screenshot shows the replay S seconds in.
    int RunReplay() {
        if (!watched_.read) {
            std::cerr << "cube-toss: " << watched_.error << "\n";
            return 2;
        }
        std::string error;
        player_ = ReplayPlayer::Open(std::move(watched_.replay), error);
        if (!player_) {
            std::cerr << "cube-toss: " << options_.replay << ": " << error << "\n";
            return 1;
        }
        scene_ = &player_->Scene();
        watching_ = true;
        Resize(window_.Size());
        platform::Log::Info("Replay: watching " + options_.replay);
        const bool shot = !options_.screenshot.empty();
        auto deadline = std::chrono::steady_clock::now();
        bool playing = true;
        while (!quit_) {
            HandleEvents();
            if (quit_) break;
            if (playing && shot && scene_->time.unscaledTime >= options_.screenshotAfter)
                return SaveShot();
            if (playing) playing = player_->Step();
            if (!playing && shot) return SaveShot();
            Draw();
            const float length = playing ? player_->LastFrameSeconds() : kFrame;
            deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(length));
            const auto now = std::chrono::steady_clock::now();
            if (shot) continue;                  // a picture waits for nobody
            if (deadline < now) deadline = now;  // a slow frame: carry on from here
            std::this_thread::sleep_until(deadline);
        }
        const ReplayOutcome outcome = player_->Finish();
        std::cout << JsonLine(outcome.ToJson()) << std::endl;
        return 0;
    }

    // Plays a headless-protocol script on the window's scene, then takes the picture: a way
    // to look at any moment of play (a merge, a full board) from the command line.
    // Answers that are not ok go to standard error, one JSON line each, after the line number.
    int RunScriptForScreenshot() {
        std::ifstream in;
        if (const std::string error = OpenScript(options_.script, in); !error.empty()) {
            std::cerr << "cube-toss: " << error << "\n";
            return 2;
        }
        CommandSession session(options_);
        session.seed = seed_;  // the seed this session was given, for its replay
        session.settings = Settings();
        scene_ = nullptr;
        std::string line;
        LineRead read = LineRead::Line;
        for (int number = 1; !session.QuitRequested() && !TerminationRequested() &&
                             (read = ReadCommandLine(in, line)) != LineRead::End;
             ++number) {
            if (read == LineRead::TooLong) {
                std::cerr << "cube-toss: " << options_.script << ":" << number << ": "
                          << TooLongLineError() << "\n";
                continue;
            }
            if (IsBlankLine(line)) continue;
            const nlohmann::json answer = session.HandleLine(line);
            if (answer.value("ok", true) == false)
                std::cerr << "cube-toss: " << options_.script << ":" << number << ": "
                          << JsonLine(answer) << "\n";
        }
        scene_ = &session.Scene();
        Resize(window_.Size());
        return SaveShot();
    }

    int SaveShot() {
        Draw();
        if (!renderer_.SavePng(options_.screenshot)) {
            std::cerr << "cube-toss: cannot write " << options_.screenshot << "\n";
            return 1;
        }
        std::cout << "wrote " << options_.screenshot << "\n";
        return 0;
    }

    SessionSettings Settings() const {
        const glm::ivec2 size = window_.Size();
        const platform::DisplayInfo display = window_.Display();
        SessionSettings s;
        s.dataDir = options_.dataDir;
        // a screenshot is a picture, not a session of play: it leaves the desktop alone
        s.notifications = !options_.notifications.empty() ? options_.notifications
                          : options_.screenshot.empty()   ? "desktop"
                                                          : "store";
        s.notificationIntent = options_.notificationIntent;
        s.screenWidth = size.x;
        s.screenHeight = size.y;
        s.dpi = display.dpi;
        s.refreshNumerator = display.refreshNumerator;
        s.refreshDenominator = display.refreshDenominator;
        s.clockStart = WallClockNow();
        return s;
    }

    int RunForScreenshot() {
        // a virtual clock, so the picture shows the game exactly S seconds in
        const int frames = std::max(1, int(options_.screenshotAfter / kFrame + 0.5));
        for (int i = 0; i < frames && !quit_; ++i) {
            HandleEvents();
            input_->Frame(kFrame);
        }
        return SaveShot();
    }

    void Resize(glm::ivec2 size) {
        // a replay keeps the screen it was played on: the game's geometry follows it
        if (input_)
            input_->Resize(size.x, size.y);
        else if (!watching_) {
            scene_->screen.width = std::max(1, size.x);
            scene_->screen.height = std::max(1, size.y);
        }
        const glm::ivec2 drawable = window_.DrawableSize();
        renderer_.Resize(drawable.x, drawable.y);
        renderer_.SetUiScale(size.x > 0 ? float(drawable.x) / float(size.x) : 1.0f);
    }

    glm::vec2 ToScreen(const WindowEvent& e) const {
        return {e.x, float(scene_->screen.height) - e.y};  // the game's origin is bottom-left
    }

    void HandleEvents() {
        events_.clear();
        window_.PollEvents(events_);
        if (TerminationRequested()) events_.push_back({WindowEvent::Type::Quit});
        for (const WindowEvent& e : events_) {
            if (watching_) {
                if (e.type == WindowEvent::Type::Quit || e.type == WindowEvent::Type::BackKey)
                    quit_ = true;
                else if (e.type == WindowEvent::Type::Resized)
                    Resize({int(e.x), int(e.y)});
                else if (e.type == WindowEvent::Type::FullscreenKey)
                    window_.SetFullscreen(!window_.Fullscreen());
                continue;
            }
            switch (e.type) {
                case WindowEvent::Type::PointerDown:
                    input_->Pointer(Input::EventType::Press, ToScreen(e));
                    break;
                case WindowEvent::Type::PointerMove:
                    input_->Pointer(Input::EventType::Move, ToScreen(e));
                    break;
                case WindowEvent::Type::PointerUp:
                    input_->Pointer(Input::EventType::Release, ToScreen(e));
                    break;
                case WindowEvent::Type::BackKey:
                    input_->Pointer(Input::EventType::Back, {});
                    break;
                case WindowEvent::Type::FocusLost:
                    input_->App(replay::AppEvent::FocusLost);
                    StorePlacement();  // a window closed by its desktop may not get to quit
                    break;
                case WindowEvent::Type::FocusGained:
                    input_->App(replay::AppEvent::FocusGained);
                    break;
                case WindowEvent::Type::FullscreenKey:
                    window_.SetFullscreen(!window_.Fullscreen());
                    StorePlacement();
                    break;
                case WindowEvent::Type::Minimized:
                    minimized_ = true;
                    input_->App(replay::AppEvent::Pause);
                    break;
                case WindowEvent::Type::Restored:
                    if (minimized_) input_->App(replay::AppEvent::Resume);
                    minimized_ = false;
                    break;
                case WindowEvent::Type::Resized:
                    Resize({int(e.x), int(e.y)});
                    break;
                case WindowEvent::Type::Quit:
                    quit_ = true;
                    break;
                case WindowEvent::Type::Text:
                    input_->Type(e.text);
                    break;
                case WindowEvent::Type::BackspaceKey:
                    input_->Key(replay::KeyPress::Backspace);
                    break;
                case WindowEvent::Type::ReturnKey:
                    if (Typing())
                        input_->Key(replay::KeyPress::Return);
                    else
                        input_->Throw();
                    break;
                case WindowEvent::Type::ThrowKey:
                    if (!Typing()) input_->Throw();
                    break;
                case WindowEvent::Type::Aim:
                    input_->Aim(Typing() ? 0.0f : e.value);
                    break;
                case WindowEvent::Type::Scroll:
                    input_->Scroll(ToScreen(e), e.value);
                    break;
            }
        }
        // the keyboard types only while a field is being edited
        window_.SetTextInput(Canvas() && Canvas()->FocusedField());
    }

    void StorePlacement() {
        if (options_.screenshot.empty() && !options_.dataDir.empty())
            SaveWindowPlacement(options_.dataDir, window_.Placement());
    }

    // Keys type while a field is being edited; otherwise some of them play.
    static bool Typing() { return Canvas() && Canvas()->FocusedField(); }

    static platform::Canvas* Canvas() { return InterfaceCanvas::CurrentCanvas(); }

    void Draw() {
        platform::BuildRenderFrame(*scene_, frame_);
        const UIController* ui = UIController::Instance;
        frame_.clearColor = ui && ui->bgImage ? ui->bgImage->color : kBackground;
        frame_.backdrop = platform::BackdropFor(glm::vec3(frame_.clearColor));
        frame_.ui.clear();
        if (platform::Canvas* canvas = Canvas()) {
            // the interface lays out in window pixels, the renderer scales to the drawable
            canvas->Layout(scene_->screen.width, scene_->screen.height);
            canvas->AppendDraws(frame_.ui, scene_->screen.width, scene_->screen.height);
        }
        MilestoneOverlay::Append(ui, {float(scene_->screen.width), float(scene_->screen.height)},
                                 scene_->effects.SinceMilestone(), frame_);
        if (auto* ads = platform::ads::TestAdNetwork::Instance)  // over the interface
            ads->AppendDraws(frame_.ui, scene_->screen.width, scene_->screen.height);
        renderer_.Draw(frame_);
        drawn_ = std::chrono::steady_clock::now();
        window_.SwapBuffers();
    }

    void LogFramePacing(std::chrono::steady_clock::time_point frameStart) {
        const int fps = FramePacer::Rate(scene_->time.targetFrameRate);
        if (const auto summary = pacingStats_.FrameStarted(frameStart, fps)) {
            platform::Log::Info(FramePacingStats::Describe(*summary, fps));
            quality_.LogPassTimes();
        }
    }

    const Options& options_;
    platform::Window& window_;
    platform::Renderer& renderer_;
    WindowQuality quality_;
    SessionSeed seed_;
    WatchedReplay watched_;  ///< the replay to watch; handed to its player when it starts
    std::unique_ptr<platform::Scene> owned_;
    std::unique_ptr<ReplayRecorder> recorder_;
    std::unique_ptr<PlayInput> input_;
    std::unique_ptr<ReplayPlayer> player_;
    platform::Scene* scene_ = nullptr;
    bool watching_ = false;
    platform::RenderFrame frame_;
    std::chrono::steady_clock::time_point
        drawn_{};  // when the last frame was drawn, before its swap
    FramePacer pacer_;
    FramePacingStats pacingStats_;
    StartupFrames startup_;
    std::vector<WindowEvent> events_;
    bool quit_ = false;
    bool minimized_ = false;
};

}  // namespace

int RunWindowed(const Options& options) {
    StartupFrames startup(std::chrono::steady_clock::now());
    const bool screenshot = !options.screenshot.empty();
    // A game nobody can see would run forever; a screenshot draws offscreen happily.
    if (!screenshot && NoDisplay()) {
        std::cerr << "cube-toss: there is no display to open the game window on (DISPLAY and "
                     "WAYLAND_DISPLAY are not set).\n"
                  << kWithoutWindow;
        return 1;
    }
    const SessionSeed seed = SeedSession(options);
    CatchTermination(false);
    // The played window opens where the player left it, unless the command line sizes it; a
    // screenshot is always taken at the size asked for.
    // A replay is watched at the screen size it was played on.
    WatchedReplay watched;
    if (!options.replay.empty()) watched = ReadWatchedReplay(options.replay);
    const glm::ivec2 size = options.replay.empty() ? glm::ivec2(options.width, options.height)
                                                   : ReplayScreen(watched, options);
    const platform::WindowPlacement asked{0, 0, size.x, size.y, false};
    const bool remembered =
        !screenshot && !options.sizeGiven && !options.dataDir.empty() && options.replay.empty();
    auto window = remembered ? platform::Window::Open("Cube Toss",
                                                      LoadWindowPlacement(options.dataDir, asked))
                             : platform::Window::Open("Cube Toss", size.x, size.y);
    if (!window) {
        std::cerr << "cube-toss: no window could be opened: " << platform::Window::OpenProblem()
                  << "\n"
                  << kWithoutWindow;
        return 1;
    }
    if (!screenshot && window->Offscreen() && !OffscreenAsked()) {
        const std::string problem = platform::Window::OpenProblem();
        std::cerr << "cube-toss: no window could be opened on the display" << DisplayNamed() << ": "
                  << (problem.empty() ? "none of SDL's video drivers could use it" : problem)
                  << "\n"
                  << kWithoutWindow;
        return 1;
    }
    startup.WindowOpened(std::chrono::steady_clock::now());
    // a sound device can take a tenth of a second to open: the start-up draws meanwhile
    platform::AudioDevice::OpenInBackground();
    LogWindowSize(*window);
    platform::Renderer renderer;
    if (!renderer.Init()) {
        std::cerr << "cube-toss: OpenGL 3.3 is not available\n";
        return 1;
    }
    // The played window starts on its loading screen, which covers what the steps leave out
    // at first; a picture or a replay wants every frame whole.
    renderer.WarmUpInSteps(!screenshot && options.replay.empty());
    WindowedGame game(options, *window, renderer, seed, std::move(watched), std::move(startup));
    const int status = game.Run();
    platform::AudioDevice::EnsureOpen();  // an opening still under way ends before SDL does
    return status;
}
