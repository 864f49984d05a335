// The keyboard's and a game controller's aim: keys and the d-pad at full speed, the stick as
// far as it leans past its dead zone, and an event only when the aim changes.

#include <cmath>

#include <gtest/gtest.h>

#include "platform/window/internal/play_controls.h"

namespace platform {
namespace {

using Held = PlayControls::Held;

TEST(PlayControls, KeysAndPadAimAtFullSpeedAndCancelEachOther) {
    PlayControls c;
    EXPECT_EQ(c.Set(Held::KeyLeft, true), -1.0f);
    EXPECT_EQ(c.Set(Held::PadLeft, true), std::nullopt) << "no change, no event";
    EXPECT_EQ(c.Set(Held::KeyRight, true), 0.0f) << "left and right held: no aim";
    EXPECT_EQ(c.Set(Held::KeyLeft, false), std::nullopt) << "the d-pad still holds left";
    EXPECT_EQ(c.Set(Held::PadLeft, false), 1.0f);
    EXPECT_EQ(c.Reset(), 0.0f);
    EXPECT_EQ(c.Reset(), std::nullopt);
}

TEST(PlayControls, TheStickAimsAsFarAsItLeansPastItsDeadZone) {
    PlayControls c;
    EXPECT_EQ(c.SetStick(0.2f), std::nullopt) << "a resting stick drifts a little";
    EXPECT_FLOAT_EQ(*c.SetStick(0.625f), 0.5f);
    EXPECT_FLOAT_EQ(*c.SetStick(-1.0f), -1.0f);
    EXPECT_FLOAT_EQ(*c.SetStick(0.0f), 0.0f);
    EXPECT_EQ(c.SetStick(std::nanf("")), std::nullopt) << "a broken reading is a stick at rest";
    c.SetStick(0.625f);
    EXPECT_FLOAT_EQ(*c.Set(Held::PadRight, true), 1.0f) << "the sum never passes full speed";
}

}  // namespace
}  // namespace platform
