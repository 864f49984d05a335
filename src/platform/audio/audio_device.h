#pragma once

#include <string>

namespace platform {

/// The process's sound output: SDL2_mixer on one device, opened on first use and kept until
/// the process ends. A run with no window (headless, tests, offscreen screenshots) mixes into
/// SDL's silent dummy driver; a windowed run opens the default device and, when that fails,
/// falls back to the dummy driver, or to no mixer at all (always so when the device was
/// opened in the background), with one log line. Nothing here
/// blocks or throws: without a mixer every sound is simply silent.
class AudioDevice {
  public:
    /// Opens the output if no earlier call did; true when a mixer runs (real or dummy). Waits
    /// for an opening started by OpenInBackground.
    static bool EnsureOpen();
    /// Starts opening the default device on a thread of its own (a device can take a tenth of
    /// a second to open, or to fail to), for a window that has a start-up to draw meanwhile.
    /// Until it is done, clips are loaded without their sound, which each reads at its first
    /// use. A device that fails to open leaves no mixer (sounds are silent, the driver is
    /// "none"). Does nothing where the silent driver is chosen, or once the output is open.
    static void OpenInBackground();
    /// The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...), or "none" when no
    /// mixer could be opened; empty before the first EnsureOpen.
    static const std::string& DriverName();
    /// Asks for the dummy driver even where a window is open (screenshots, scripted runs).
    /// Only takes effect before the first EnsureOpen.
    static void PreferSilence(bool silent);
};

}  // namespace platform
