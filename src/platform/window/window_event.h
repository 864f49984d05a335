#pragma once

#include <string>

namespace platform {

/// Something that happened to the window or the one pointer (mouse or finger).
struct WindowEvent {
    enum class Type {
        PointerDown,
        PointerMove,  // only while the pointer is down
        PointerUp,
        BackKey,        // Escape or the phone's back button
        FullscreenKey,  // F11
        FocusLost,
        FocusGained,
        Minimized,
        Restored,
        Resized,  // x and y carry the new window size
        Quit,
        Text,          // text carries what was typed (UTF-8), while text input is on
        BackspaceKey,  // also while held down
        ReturnKey,     // Enter: ends typing in a field, else throws
        ThrowKey,      // Space, or a game controller's A
        Aim,           // value carries the new aim, -1 (left) to 1 (right), 0 at rest
        Scroll  // the mouse wheel over (x, y); value carries notches, > 0 away from the player
    };
    Type type = Type::Quit;
    /// The pointer in window pixels, origin at the top left (as SDL reports it).
    float x = 0, y = 0;
    std::string text{};
    float value = 0;
};

/// Where the window is and how large, in desktop coordinates, and whether it fills its screen.
struct WindowPlacement {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool fullscreen = false;
};

/// The screen the window is on.
struct DisplayInfo {
    int width = 0, height = 0;
    float dpi = 96;
    int refreshNumerator = 60, refreshDenominator = 1;
};

}  // namespace platform
