/*
 * Feeds queued pointer and back-key events to Input and checks what each frame reports. Queued
 * events show only after BeginFrame, so the queries come after it. The down and up flags last one
 * frame, while held lasts from press to release.
 */
#include <gtest/gtest.h>

#include "platform/scene/input.h"

namespace platform {
namespace {

using Type = Input::EventType;

struct PointerState {
    bool down, held, up;
};

void ExpectPointer(const Input& in, PointerState s, const char* when) {
    EXPECT_EQ(in.GetPointerDown(), s.down) << when;
    EXPECT_EQ(in.GetPointer(), s.held) << when;
    EXPECT_EQ(in.GetPointerUp(), s.up) << when;
}

TEST(Input, APressHeldOverFramesThenReleased) {
    Input in;
    in.Queue(Type::Press, {10, 20});
    in.BeginFrame();
    ExpectPointer(in, {true, true, false}, "press frame");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(10, 20));

    in.Queue(Type::Move, {30, 40});
    in.BeginFrame();
    ExpectPointer(in, {false, true, false}, "held frame");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(30, 40));

    in.Queue(Type::Release, {35, 45});
    in.BeginFrame();
    ExpectPointer(in, {false, false, true}, "release frame");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(35, 45));

    in.BeginFrame();
    ExpectPointer(in, {false, false, false}, "after");
}

TEST(Input, AReleaseInThePressFrameWaitsForTheNextFrame) {
    Input in;
    in.Queue(Type::Press, {1, 1});
    // A frame that has taken a press stops before its release, so even a quick tap is seen as held
    // for one frame. The second press, queued behind that release, waits too.
    in.Queue(Type::Release, {2, 2});
    in.Queue(Type::Press, {3, 3});
    in.BeginFrame();
    ExpectPointer(in, {true, true, false}, "press frame");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(1, 1));

    in.BeginFrame();
    // All three flags are set at once: the release ends the first press, then the press at (3, 3)
    // starts another, and the position is the last one applied.
    ExpectPointer(in, {true, true, true}, "the release, then the second press");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(3, 3));
}

TEST(Input, StrayEventsChangeNothingButThePosition) {
    Input in;
    in.Queue(Type::Release, {5, 5});  // no press before it
    in.Queue(Type::Back);
    in.BeginFrame();
    ExpectPointer(in, {false, false, false}, "stray release");
    EXPECT_TRUE(in.GetBackKeyDown());

    in.Queue(Type::Press, {6, 6});
    in.BeginFrame();
    in.Queue(Type::Press, {7, 7});  // a second press while held
    in.BeginFrame();
    ExpectPointer(in, {false, true, false}, "second press");
    EXPECT_FALSE(in.GetBackKeyDown());
}

}  // namespace
}  // namespace platform
