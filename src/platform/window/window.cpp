/*
 * Opens an SDL window with an OpenGL 3.3 core context and turns SDL's events into the game's own.
 * Open tries the default video driver and then the offscreen one; each attempt is an Impl whose
 * destructor undoes what was started. PollEvents drains SDL's queue through Impl::Translate, which
 * passes mouse and touch through one PointerFilter and keys and controllers through one
 * PlayControls. The last windowed position and size are kept aside so that leaving fullscreen, or
 * saving the placement, can use them.
 */
#include "platform/window/window.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "platform/log/log.h"
#include "platform/window/internal/controller_input.h"
#include "platform/window/internal/keep_libraries_loaded.h"
#include "platform/window/internal/play_controls.h"
#include "platform/window/internal/pointer_filter.h"
#include "platform/window/internal/video_driver_choice.h"

namespace platform {
namespace {

constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;
constexpr float kDefaultDpi = 96;
constexpr int kDefaultRefresh = 60;
// Used for both starting and quitting: SDL counts the starts of each subsystem, so the two must
// name the same set.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

std::string gOpenProblem;  // the last failure while opening, for Window::OpenProblem

// Each failure replaces the one before. When the default driver fails and the offscreen one then
// works, the first reason stays readable through OpenProblem.
void Fail(const std::string& problem) {
    gOpenProblem = problem;
    Log::Warning("Window: " + problem);
}

void SetGlAttributes() {
    // Opening can run twice with different drivers, so each attempt starts from SDL's defaults.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The renderer draws into its own multisampled target and copies the result here, so the
    // window itself needs neither depth nor samples.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
}

// Open calls this before any subsystem starts, so the hints are already set when the video driver
// comes up.
void SetInputHints() {
    // One pointer: touches make no mouse events and the mouse makes no touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // On Android deliver the back button as a key instead of letting it close the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
}

}  // namespace

// Owns the SDL window, its context and the subsystems behind them. One is made only after
// kSubsystems has started, which is why the destructor can quit them without a check.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool offscreen = false;
    PointerFilter pointer;
    // Shared by the keyboard and every controller, so their inputs add up to one aim.
    PlayControls controls;
    bool controllers = false;  // SDL's game-controller layer started (a window plays without)
    WindowPlacement windowed;  // the place and size before going fullscreen

    ~Impl() {
        // Has to come first: the libraries must be pinned while the driver is still loaded. After
        // that the context goes before its window, and the window before the video subsystem.
        KeepLibrariesLoaded();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(kSubsystems);
    }

    void Feed(const PointerInput& input, std::vector<WindowEvent>& out) {
        if (auto event = pointer.Feed(input)) out.push_back(*event);
    }
    void TranslateKey(const SDL_KeyboardEvent& e, std::vector<WindowEvent>& out);
    void TranslateController(const SDL_Event& e, std::vector<WindowEvent>& out);

    static std::unique_ptr<Impl> Create(const char* driver, const std::string& title, int width,
                                        int height, int x, int y);
    void RememberWindowed();
    void Translate(const SDL_Event& e, std::vector<WindowEvent>& out);
    void TranslateWindowEvent(const SDL_WindowEvent& e, std::vector<WindowEvent>& out);
};

// Opens the window on `driver` (null: SDL's choice). Null when anything fails, with SDL's
// reason in the log; the video subsystem is shut again then (by ~Impl).
std::unique_ptr<Window::Impl> Window::Impl::Create(const char* driver, const std::string& title,
                                                   int width, int height, int x, int y) {
    // Override priority beats an SDL_VIDEODRIVER environment variable, so the offscreen fallback
    // takes effect even when that variable names another driver.
    if (driver) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        // No Impl exists yet, so nothing is quit for a start that failed.
        Fail(std::string("video driver ") + (driver ? driver : "(default)") +
             " failed to start: " + SDL_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Window::Impl>();
    // Asks SDL which driver really runs instead of trusting the argument: with a null `driver`,
    // the environment may still have selected the offscreen one.
    const char* current = SDL_GetCurrentVideoDriver();
    impl->offscreen = current && std::strcmp(current, "offscreen") == 0;
    // game controllers that are plugged in announce themselves as added once it runs
    if (!impl->offscreen) {
        // Failure here is not fatal. The flag makes the destructor quit this subsystem only if it
        // started.
        impl->controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!impl->controllers) Log::Warning(std::string("No game controllers: ") + SDL_GetError());
    }
    // Must precede SDL_CreateWindow, because the window's pixel format is chosen from these
    // attributes.
    SetGlAttributes();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    impl->window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (impl->window) impl->context = SDL_GL_CreateContext(impl->window);
    // Covers both failures, since the context stays null when the window could not be created. The
    // error text is read before the return destroys `impl`, whose SDL calls could replace it.
    if (!impl->context) {
        Fail(std::string("no OpenGL 3.3 core context on ") + (current ? current : "?") + ": " +
             SDL_GetError());
        return nullptr;
    }
    // The swap interval applies to the current context, so this comes before setting it.
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // Late-swap tearing where supported, else plain vsync; the offscreen driver has neither.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    // Gives `windowed` real values before anything can switch to fullscreen.
    impl->RememberWindowed();
    return impl;
}

void Window::Impl::RememberWindowed() {
    // A fullscreen or minimized window has no useful place of its own, so the last windowed one is
    // kept. The desktop fullscreen flag contains the SDL_WINDOW_FULLSCREEN bit, so this test
    // catches both kinds.
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) return;
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.width, &windowed.height);
}

namespace {

// Whether a window at `at` would show at least its top left corner's neighbourhood on one of
// the screens: a place remembered on a screen since unplugged is not used.
bool OnSomeScreen(const WindowPlacement& at) {
    // Negative on failure; the loop then does not run and the place counts as off screen.
    const int screens = SDL_GetNumVideoDisplays();
    for (int i = 0; i < screens; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        // For a 1920x1080 screen at (0, 0) this accepts x from -63 to 1855 and y from -8 to 1015.
        if (at.x + 64 > bounds.x && at.x < bounds.x + bounds.w - 64 && at.y >= bounds.y - 8 &&
            at.y < bounds.y + bounds.h - 64)
            return true;
    }
    return false;
}

}  // namespace

// Opens centred through the other overload and moves the window afterwards. If the saved place is
// on no screen, the window stays centred but keeps the saved size.
std::unique_ptr<Window> Window::Open(const std::string& title, const WindowPlacement& at) {
    std::unique_ptr<Window> window = Open(title, at.width, at.height);
    if (!window) return nullptr;
    SDL_Window* sdl = window->impl_->window;
    if (!window->Offscreen() && OnSomeScreen(at)) {
        SDL_SetWindowPosition(sdl, at.x, at.y);
        window->impl_->RememberWindowed();
    }
    // Comes last so that the restored place is already remembered as the one to return to from
    // fullscreen.
    if (at.fullscreen) window->SetFullscreen(true);
    return window;
}

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height) {
    // One bad side replaces both: 800x0 opens as 540x960, not 800x960.
    if (width <= 0 || height <= 0) {
        Log::Warning("Window: size " + std::to_string(width) + "x" + std::to_string(height) +
                     " is not usable; opening " + std::to_string(kDefaultWidth) + "x" +
                     std::to_string(kDefaultHeight));
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    // Cleared per call, so a reason from an earlier Open is not reported for this one.
    gOpenProblem.clear();
    SetInputHints();
    bool offscreenFirst = ShouldStartOffscreen(
        std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"));
    std::unique_ptr<Impl> impl =
        Impl::Create(offscreenFirst ? "offscreen" : nullptr, title, width, height,
                     SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    // When offscreen was the first choice, a second attempt would only repeat the same failure.
    if (!impl && !offscreenFirst) {
        Log::Warning("Window: falling back to the offscreen video driver");
        impl = Impl::Create("offscreen", title, width, height, SDL_WINDOWPOS_CENTERED,
                            SDL_WINDOWPOS_CENTERED);
    }
    if (!impl) {
        Log::Error("Window: cannot open a window with OpenGL 3.3");
        return nullptr;
    }
    if (impl->offscreen) Log::Info("Window: drawing offscreen (no display)");
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::OpenUrl(const std::string& url) {
    // SDL returns 0 once the URL is handed to the system; that does not tell whether the page
    // opened.
    return SDL_OpenURL(url.c_str()) == 0;
}

// Makes the same decision as Open from the same variables, without starting SDL. True means Open
// will try the default driver first, which can still fail and end up offscreen.
bool Window::DisplayAvailable() {
    return !ShouldStartOffscreen(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                 std::getenv("SDL_VIDEODRIVER"));
}

const std::string& Window::OpenProblem() {
    return gOpenProblem;
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
Window::~Window() = default;

bool Window::Offscreen() const {
    return impl_->offscreen;
}

// In window coordinates, the units of pointer events. On a high-density display DrawableSize can
// be larger: a 540x960 window at double density has 1080x1920 pixels to draw.
glm::ivec2 Window::Size() const {
    glm::ivec2 size(0);
    SDL_GetWindowSize(impl_->window, &size.x, &size.y);
    return size;
}

glm::ivec2 Window::DrawableSize() const {
    glm::ivec2 size(0);
    SDL_GL_GetDrawableSize(impl_->window, &size.x, &size.y);
    return size;
}

// Starts with the window's size and replaces it with the display's when SDL reports a usable mode,
// so the size does not depend on that query working.
DisplayInfo Window::Display() const {
    DisplayInfo info;
    glm::ivec2 fallback = Size();
    info.width = fallback.x;
    info.height = fallback.y;
    int index = SDL_GetWindowDisplayIndex(impl_->window);
    // The window's display could not be determined; the first one stands in.
    if (index < 0) index = 0;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(index, &mode) == 0) {
        if (mode.w > 0 && mode.h > 0) {
            info.width = mode.w;
            info.height = mode.h;
        }
        // SDL gives 0 when the rate is unknown, which would be useless as a frame rate.
        info.refreshNumerator = mode.refresh_rate > 0 ? mode.refresh_rate : kDefaultRefresh;
    }
    float dpi = 0;
    // The call fills `dpi` before the second test reads it; a failed call or a zero result gives
    // kDefaultDpi.
    info.dpi = SDL_GetDisplayDPI(index, &dpi, nullptr, nullptr) == 0 && dpi > 0 ? dpi : kDefaultDpi;
    info.refreshDenominator = 1;  // SDL 2 reports whole hertz only
    return info;
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(impl_->window);
}

void Window::SetFullscreen(bool fullscreen) {
    // Without a change there is nothing to do; in particular, a repeated "leave" does not move or
    // resize a window the user has since arranged.
    if (fullscreen == Fullscreen()) return;
    // Has to happen before the switch, as RememberWindowed ignores a window that is already
    // fullscreen.
    if (fullscreen) impl_->RememberWindowed();
    // The desktop kind covers the screen at its current resolution instead of changing the video
    // mode.
    if (SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) !=
        0) {
        Log::Warning(std::string("Window: cannot ") + (fullscreen ? "go" : "leave") +
                     " fullscreen: " + SDL_GetError());
        return;
    }
    if (!fullscreen) {
        // not every desktop gives the window back its old size on its own
        const WindowPlacement& w = impl_->windowed;
        SDL_SetWindowSize(impl_->window, w.width, w.height);
        SDL_SetWindowPosition(impl_->window, w.x, w.y);
    }
}

bool Window::Fullscreen() const {
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// The position and size are the windowed ones even while fullscreen, so passing the result back to
// Open restores both states. A minimized window reports the place remembered last.
WindowPlacement Window::Placement() const {
    if (!Fullscreen()) impl_->RememberWindowed();
    WindowPlacement placement = impl_->windowed;
    placement.fullscreen = Fullscreen();
    return placement;
}

void Window::SetKeepAwake(bool keepAwake) {
    if (keepAwake) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void Window::SetTextInput(bool on) {
    // Skips repeated requests, so callers may ask for the same state again without restarting text
    // input.
    if (on == bool(SDL_IsTextInputActive())) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// Appends to `out` without clearing it. One SDL event may add no event, one, or several.
void Window::PollEvents(std::vector<WindowEvent>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) impl_->Translate(e, out);
}

void Window::Impl::TranslateWindowEvent(const SDL_WindowEvent& e, std::vector<WindowEvent>& out) {
    using Type = WindowEvent::Type;
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            pointer.Reset();                 // the release may go to another window
            // With a direction held, this puts an Aim of 0 ahead of FocusLost, so the aim has
            // already stopped when the loss is handled.
            PushAim(controls.Reset(), out);  // and so may the key up
            out.push_back({Type::FocusLost});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.push_back({Type::FocusGained});
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            out.push_back({Type::Minimized});
            break;
        case SDL_WINDOWEVENT_RESTORED:
            out.push_back({Type::Restored});
            break;
        // SDL sends this for size changes made by the program as well as by the user, unlike
        // SDL_WINDOWEVENT_RESIZED.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.push_back({Type::Resized, float(e.data1), float(e.data2)});
            break;
        default:
            break;
    }
}

void Window::Impl::TranslateKey(const SDL_KeyboardEvent& e, std::vector<WindowEvent>& out) {
    using Type = WindowEvent::Type;
    using Held = PlayControls::Held;
    const bool down = e.type == SDL_KEYDOWN;
    const SDL_Keycode key = e.keysym.sym;
    // Aim keys need both press and release. Auto-repeat sets a flag that is already set, so it
    // adds no further Aim events.
    if (key == SDLK_LEFT || key == SDLK_a) PushAim(controls.Set(Held::KeyLeft, down), out);
    if (key == SDLK_RIGHT || key == SDLK_d) PushAim(controls.Set(Held::KeyRight, down), out);
    if (!down) return;
    // Stands before the repeat check so that holding backspace keeps deleting; the keys below act
    // once per press.
    if (key == SDLK_BACKSPACE) out.push_back({Type::BackspaceKey});
    if (e.repeat) return;
    // The Android back button is matched by key code or scancode; both count as Escape does.
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK || e.keysym.scancode == SDL_SCANCODE_AC_BACK)
        out.push_back({Type::BackKey});
    if (key == SDLK_F11) out.push_back({Type::FullscreenKey});
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) out.push_back({Type::ReturnKey});
    if (key == SDLK_SPACE) out.push_back({Type::ThrowKey});
}

void Window::Impl::TranslateController(const SDL_Event& e, std::vector<WindowEvent>& out) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // SDL sends axis and button events only for opened controllers. Here `which` is a
            // device index, whereas in the removal event it is an instance id.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                const char* name = SDL_GameControllerName(pad);
                Log::Info(std::string("Game controller: ") + (name ? name : "unnamed"));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which))
                SDL_GameControllerClose(pad);
            // The releases of an unplugged pad never arrive. The state is shared, so this also
            // lets go of held keys and other controllers.
            PushAim(controls.Reset(), out);
            break;
        default:
            TranslateControllerInput(e, controls, out);
            break;
    }
}

void Window::Impl::Translate(const SDL_Event& e, std::vector<WindowEvent>& out) {
    using Type = WindowEvent::Type;
    using Source = PointerInput::Source;
    using Phase = PointerInput::Phase;
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            out.push_back({Type::Quit});
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(e.window, out);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            TranslateKey(e.key, out);
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            // The wheel's position is taken from the mouse state, in window coordinates like the
            // other pointer events.
            SDL_GetMouseState(&x, &y);
            // With flipped scrolling SDL's sign is reversed, so -1.5 becomes 1.5 and the direction
            // means the same on every system.
            const float notches =
                e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
            // A purely horizontal scroll has no vertical part and yields no event.
            if (notches != 0) out.push_back({Type::Scroll, float(x), float(y), {}, notches});
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            TranslateController(e, out);
            break;
        case SDL_TEXTINPUT:
            out.push_back({Type::Text, 0, 0, e.text.text});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Releases of other buttons are passed on too, marked as not primary; PointerFilter
            // decides what counts.
            Feed({Source::Mouse, e.type == SDL_MOUSEBUTTONDOWN ? Phase::Down : Phase::Up, 0,
                  float(e.button.x), float(e.button.y), e.button.button == SDL_BUTTON_LEFT,
                  e.button.which == SDL_TOUCH_MOUSEID},
                 out);
            break;
        case SDL_MOUSEMOTION:
            // Motion names no button, so the flag is simply true. Whether a move belongs to a held
            // press is left to PointerFilter.
            Feed({Source::Mouse, Phase::Move, 0, float(e.motion.x), float(e.motion.y), true,
                  e.motion.which == SDL_TOUCH_MOUSEID},
                 out);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch positions come normalised to the window; the pointer is in window pixels.
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            Phase phase = e.type == SDL_FINGERDOWN ? Phase::Down
                          : e.type == SDL_FINGERUP ? Phase::Up
                                                   : Phase::Move;
            // In a 540x960 window a touch at (0.5, 0.25) lands at (270, 240). SDL_MOUSE_TOUCHID
            // marks touches SDL made from the mouse, which are flagged as synthesized.
            Feed({Source::Touch, phase, int64_t(e.tfinger.fingerId), e.tfinger.x * float(w),
                  e.tfinger.y * float(h), true, e.tfinger.touchId == SDL_MOUSE_TOUCHID},
                 out);
            break;
        }
        default:
            break;
    }
}

}  // namespace platform
