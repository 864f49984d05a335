#include "platform/window/internal/video_driver_choice.h"

namespace platform {
namespace {

bool Set(const char* value) {
    return value && value[0] != '\0';
}

}  // namespace

bool ShouldStartOffscreen(const char* display, const char* waylandDisplay,
                          const char* videoDriver) {
#if defined(__linux__) && !defined(__ANDROID__)
    if (Set(videoDriver)) return false;  // whoever set it knows what they want
    return !Set(display) && !Set(waylandDisplay);
#else
    // Phones and other desktops have no such variables; their default driver is right.
    (void)display;
    (void)waylandDisplay;
    (void)videoDriver;
    return false;
#endif
}

}  // namespace platform
