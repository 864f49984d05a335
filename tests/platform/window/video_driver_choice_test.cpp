/*
 * Runs ShouldStartOffscreen over a table of environments. In these rows it answers true only when
 * both display variables and the driver name are null or empty; one non-empty value is enough for
 * false.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/window/internal/video_driver_choice.h"

namespace platform {
namespace {

// The three pointers are the arguments, null for an unset variable, and offscreen is the expected
// answer. The name becomes the test's suffix, so it must be unique and a valid identifier part.
struct DriverCase {
    std::string name;
    const char* display;
    const char* wayland;
    const char* driver;
    bool offscreen;
};

class VideoDriverChoiceTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(VideoDriverChoiceTest, StartsOffscreenOnlyWithoutAnyDisplay) {
    const DriverCase& c = GetParam();
    EXPECT_EQ(ShouldStartOffscreen(c.display, c.wayland, c.driver), c.offscreen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoDriverChoiceTest,
    ::testing::Values(DriverCase{"NoDisplayAtAll", nullptr, nullptr, nullptr, true},
                      DriverCase{"EmptyVariablesAreUnset", "", "", "", true},
                      DriverCase{"X11", ":0", nullptr, nullptr, false},
                      DriverCase{"Wayland", nullptr, "wayland-0", nullptr, false},
                      DriverCase{"DriverChosenByHand", nullptr, nullptr, "kmsdrm", false},
                      DriverCase{"OffscreenNamedByHandIsLeftToSdl", nullptr, nullptr, "offscreen",
                                 false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace platform
