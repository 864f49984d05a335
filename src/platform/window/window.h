#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/window/window_event.h"

namespace platform {

/// The game's one window with its OpenGL 3.3 core context, and its input.
class Window {
  public:
    /// Opens a resizable window with a GL 3.3 core context and makes the context current.
    /// When no display is available (no DISPLAY / WAYLAND_DISPLAY on a Linux desktop, or the
    /// default video driver fails) it uses SDL's "offscreen" driver (EGL, software GL) so that
    /// frames can still be drawn and saved; Offscreen() tells. Null (and logs) on failure.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height);
    /// Opens at a remembered placement: its place is used only when it still lies on one of
    /// the desktop's screens (centred otherwise), and it goes fullscreen if it was.
    static std::unique_ptr<Window> Open(const std::string& title, const WindowPlacement& at);
    /// Why the last Open failed, or fell back to the offscreen driver, in SDL's words; empty
    /// when the first driver it tried worked.
    static const std::string& OpenProblem();
    /// Whether this machine has a display to open a window on: on a Linux desktop DISPLAY or
    /// WAYLAND_DISPLAY is set, or SDL_VIDEODRIVER names a driver on purpose.
    static bool DisplayAvailable();
    /// Opens a link in the desktop's browser (or the phone's store); false when it could not.
    static bool OpenUrl(const std::string& url);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool Offscreen() const;
    /// The logical window size, the one pointer coordinates are in.
    glm::ivec2 Size() const;
    /// The drawable size in pixels (larger than Size() on high-density screens).
    glm::ivec2 DrawableSize() const;
    /// The screen the window is on; 96 dpi and 60 Hz where SDL cannot tell.
    DisplayInfo Display() const;
    void SwapBuffers();
    /// Fills the screen (the desktop's resolution, no mode change) or goes back to the window.
    void SetFullscreen(bool fullscreen);
    bool Fullscreen() const;
    /// The window's place and size as last seen windowed (so a fullscreen game comes back in
    /// its window), and whether it is fullscreen now.
    WindowPlacement Placement() const;
    /// Keeps the screen from dimming or locking while the game is played.
    void SetKeepAwake(bool keepAwake);
    /// Text typed on the keyboard arrives as Text events while this is on (a phone shows its
    /// on-screen keyboard); off, keys type nothing.
    void SetTextInput(bool on);
    /// Appends what happened since the last call. Mouse (left button) and touch both become
    /// the one pointer, the system's touch-made mouse events are ignored, Escape and the back
    /// button become BackKey, F11 becomes FullscreenKey, and focus, minimise, resize and quit are
    /// reported.
    void PollEvents(std::vector<WindowEvent>& out);

  private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
