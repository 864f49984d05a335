#pragma once

namespace platform {

/// Whether to skip the desktop video drivers and open the window on SDL's "offscreen" driver
/// straight away: on a Linux desktop build with neither DISPLAY nor WAYLAND_DISPLAY set (a
/// server or test machine), unless SDL_VIDEODRIVER already names a driver. Null means unset.
bool ShouldStartOffscreen(const char* display, const char* waylandDisplay, const char* videoDriver);

}  // namespace platform
