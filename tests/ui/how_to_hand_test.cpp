#include "ui/how_to_hand.h"

#include <gtest/gtest.h>

namespace {

// The loop tells the throw: the hand presses before it drags, holds the cube across the whole
// drag, lets go at the far side, and the cube is gone before the next loop shows it again.
TEST(HowToHandTest, TheLoopPressesDragsAndLetsGo) {
    const HowToHand::Pose start = HowToHand::PoseAt(0.0f);
    const HowToHand::Pose dragging = HowToHand::PoseAt(0.9f);
    const HowToHand::Pose letGo = HowToHand::PoseAt(1.6f);
    const HowToHand::Pose gone = HowToHand::PoseAt(2.3f);

    EXPECT_LT(start.x, 0.0f);
    EXPECT_FLOAT_EQ(start.handAlpha, 0.0f);  // it fades in
    EXPECT_LT(dragging.handScale, 1.0f);     // pressed while dragging
    EXPECT_NEAR(dragging.x, 0.0f, 1.0f);     // halfway across
    EXPECT_FLOAT_EQ(dragging.cubeY, 0.0f);   // the cube stays under the finger
    EXPECT_GT(letGo.x, 0.0f);
    EXPECT_FLOAT_EQ(letGo.handScale, 1.0f);
    EXPECT_GT(letGo.cubeY, 0.0f);  // and flies off once let go
    EXPECT_FLOAT_EQ(gone.cubeAlpha, 0.0f);
    EXPECT_FLOAT_EQ(gone.handAlpha, 0.0f);

    // Any moment wraps into the loop, also a damaged negative one.
    const float later = 3 * HowToHand::kLoopSeconds + 0.9f;
    EXPECT_NEAR(HowToHand::PoseAt(later).x, dragging.x, 0.1f);
    EXPECT_NEAR(HowToHand::PoseAt(0.9f - HowToHand::kLoopSeconds).x, dragging.x, 0.1f);
}

}  // namespace
