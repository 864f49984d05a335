#pragma once

namespace platform {

/// Something that happened to the window or the one pointer (mouse or finger).
struct WindowEvent {
    enum class Type {
        PointerDown,
        PointerMove,  // only while the pointer is down
        PointerUp,
        BackKey,  // Escape or the phone's back button
        FocusLost,
        FocusGained,
        Minimized,
        Restored,
        Resized,  // x and y carry the new window size
        Quit
    };
    Type type = Type::Quit;
    /// The pointer in window pixels, origin at the top left (as SDL reports it).
    float x = 0, y = 0;
};

/// The screen the window is on.
struct DisplayInfo {
    int width = 0, height = 0;
    float dpi = 96;
    int refreshNumerator = 60, refreshDenominator = 1;
};

}  // namespace platform
