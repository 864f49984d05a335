/*
 * Feeds raw mouse and finger input to PointerFilter and checks that it reports one pointer at a
 * time. The first accepted press takes hold; from then on only that pointer's moves and release
 * come through, until it is released or the filter is reset. The filter remembers who holds, so
 * each case is an ordered list of steps whose results depend on the steps before them.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window/internal/pointer_filter.h"

namespace platform {
namespace {

using Source = PointerInput::Source;
using Phase = PointerInput::Phase;
using Type = WindowEvent::Type;

// The mouse has the fixed id 0. left tells whether the input concerns the left button, and
// synthesized marks a copy made from another device's input.
PointerInput Mouse(Phase phase, float x, float y, bool left = true, bool synthesized = false) {
    return {Source::Mouse, phase, 0, x, y, left, synthesized};
}
// The id tells fingers apart, so a release can be matched to the press that took hold.
PointerInput Finger(Phase phase, int64_t id, float x, float y, bool synthesized = false) {
    return {Source::Touch, phase, id, x, y, true, synthesized};
}

struct Step {
    PointerInput input;
    std::optional<Type> expected;  // nullopt: swallowed
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct FilterCase {
    std::string name;
    std::vector<Step> steps;
};

class PointerFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(PointerFilterTest, ReportsOnlyTheOnePointer) {
    // One filter serves all steps of a case, because a fresh one would forget the held pointer.
    PointerFilter filter;
    int i = 0;
    for (const Step& step : GetParam().steps) {
        std::optional<WindowEvent> e = filter.Feed(step.input);
        // Stops the case at the first wrong step, since later results would rest on a wrong state.
        ASSERT_EQ(e.has_value(), step.expected.has_value()) << "step " << i;
        if (e) {
            EXPECT_EQ(e->type, *step.expected) << "step " << i;
            // Positions must come through unchanged.
            EXPECT_EQ(e->x, step.input.x) << "step " << i;
            EXPECT_EQ(e->y, step.input.y) << "step " << i;
        }
        ++i;
    }
}

// With two fingers, 8 is swallowed while 7 holds, and only a new press after 7 lifts makes 8 the
// pointer. A mouse press made during a touch is likewise not saved up for later. The last
// synthesized finger press arrives when nothing is held, so it is dropped for its mark alone and
// not because another pointer is busy.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerFilterTest,
    ::testing::Values(
        FilterCase{"MouseDrag",
                   {{Mouse(Phase::Move, 1, 1), std::nullopt},  // hovering is not dragging
                    {Mouse(Phase::Down, 10, 20), Type::PointerDown},
                    {Mouse(Phase::Move, 15, 25), Type::PointerMove},
                    {Mouse(Phase::Up, 16, 26), Type::PointerUp},
                    {Mouse(Phase::Move, 30, 30), std::nullopt}}},
        FilterCase{"OtherMouseButtonsIgnored",
                   {{Mouse(Phase::Down, 1, 1, false), std::nullopt},
                    {Mouse(Phase::Up, 1, 1, false), std::nullopt},
                    {Mouse(Phase::Down, 2, 2), Type::PointerDown},
                    {Mouse(Phase::Up, 2, 2, false), std::nullopt},  // right button let go mid-drag
                    {Mouse(Phase::Move, 3, 3), Type::PointerMove},
                    {Mouse(Phase::Up, 3, 3), Type::PointerUp}}},
        FilterCase{"SecondFingerIgnored",
                   {{Finger(Phase::Down, 7, 100, 200), Type::PointerDown},
                    {Finger(Phase::Down, 8, 300, 400), std::nullopt},
                    {Finger(Phase::Move, 8, 310, 410), std::nullopt},
                    {Finger(Phase::Move, 7, 110, 210), Type::PointerMove},
                    {Finger(Phase::Up, 8, 310, 410), std::nullopt},
                    {Finger(Phase::Up, 7, 120, 220), Type::PointerUp},
                    {Finger(Phase::Down, 8, 50, 60), Type::PointerDown}}},
        FilterCase{"SynthesizedCopiesIgnored",
                   {{Finger(Phase::Down, 1, 5, 5), Type::PointerDown},
                    {Mouse(Phase::Down, 5, 5, true, true), std::nullopt},
                    {Mouse(Phase::Move, 6, 6, true, true), std::nullopt},
                    {Mouse(Phase::Up, 6, 6, true, true), std::nullopt},
                    {Finger(Phase::Up, 1, 6, 6), Type::PointerUp},
                    {Finger(Phase::Down, 2, 9, 9, true), std::nullopt}}},
        FilterCase{"MouseAndTouchDoNotMix",
                   {{Finger(Phase::Down, 1, 5, 5), Type::PointerDown},
                    {Mouse(Phase::Down, 50, 50), std::nullopt},
                    {Mouse(Phase::Move, 60, 60), std::nullopt},
                    {Mouse(Phase::Up, 60, 60), std::nullopt},
                    {Finger(Phase::Up, 1, 7, 7), Type::PointerUp}}}),
    [](const auto& info) { return info.param.name; });

// Reset drops the hold without reporting a release, so the caller has to end its own drag.
TEST(PointerFilterReset, ForgetsTheHeldPointer) {
    PointerFilter filter;
    ASSERT_TRUE(filter.Feed(Finger(Phase::Down, 3, 1, 1)));
    EXPECT_TRUE(filter.Held());
    filter.Reset();  // focus lost: the finger's release went elsewhere
    EXPECT_FALSE(filter.Held());
    // The late release belongs to no held pointer and is swallowed.
    EXPECT_FALSE(filter.Feed(Finger(Phase::Up, 3, 1, 1)));
    // A press from another device is accepted at once, which shows that nothing of the finger's
    // hold is left.
    std::optional<WindowEvent> next = filter.Feed(Mouse(Phase::Down, 4, 4));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, Type::PointerDown);
}

}  // namespace
}  // namespace platform
