/*
 * Checks where AppendBlobShadows puts the dark quads under boxes, how large and dark they are, and
 * when it adds none. The tests add boxes to the fixture's ground and pass the list on with a light
 * direction. The vertices come back in groups of six, which Read turns into a middle, a radius and
 * an opacity. The size is asserted before Read is called, because Read indexes six vertices
 * without looking at the length.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/internal/blob_shadow.h"

namespace platform {
namespace {

BoxDraw Box(glm::vec3 centre, glm::vec3 size, bool castShadow) {
    BoxDraw b;
    b.model = glm::scale(glm::translate(glm::mat4(1), centre), size);
    b.castShadow = castShadow;
    return b;
}

struct Blob {
    glm::vec3 min{INFINITY}, max{-INFINITY};
    glm::vec2 middle{0};  // where the offset is zero, in x and z
    float radius = 0;
    float opacity = 0;
};

// Reads one blob back from its six vertices.
Blob Read(const std::vector<BlobVertex>& v, size_t first = 0) {
    Blob b;
    for (size_t i = first; i < first + 6; ++i) {
        b.min = glm::min(b.min, v[i].position);
        b.max = glm::max(b.max, v[i].position);
        b.opacity = v[i].opacity;
    }
    const BlobVertex& lo = v[first];  // the quad starts at its low x, low z corner
    const BlobVertex& hi = v[first + 2];
    glm::vec2 spanWorld(hi.position.x - lo.position.x, hi.position.z - lo.position.z);
    glm::vec2 spanOffset = hi.offset - lo.offset;
    // Offsets count in radii from the middle, so world span over offset span gives the radius even
    // for a clipped quad, whose own centre would mislead. With x from -1 to 0.6 and offsets from
    // -0.8 to 0.48, the radius is 1.6 / 1.28 = 1.25 and the middle is -1 + 0.8 * 1.25 = 0.
    b.radius = spanWorld.x / spanOffset.x;
    b.middle = glm::vec2(lo.position.x, lo.position.z) - lo.offset * b.radius;
    return b;
}

class BlobShadowTest : public ::testing::Test {
  protected:
    std::vector<BoxDraw> boxes{Box({0, -0.5f, 0}, {10, 1, 10}, false)};  // ground, top at 0
    glm::vec3 overhead{0, -1, 0};
};

TEST_F(BlobShadowTest, RestingBoxCastsADarkBlobOnTheGroundAroundIt) {
    boxes.push_back(Box({1, 0.5f, 2}, {1, 1, 1}, true));
    std::vector<BlobVertex> v;
    AppendBlobShadows(boxes, overhead, v);
    ASSERT_EQ(v.size(), 12u) << "the soft blob and the contact core";
    Blob b = Read(v);
    EXPECT_GT(b.min.y, 0.0f);
    EXPECT_LT(b.max.y, 0.01f) << "on the ground's top, just lifted off it";
    EXPECT_NEAR(b.middle.x, 1, 1e-4f);
    // The middle is a point in the ground plane, so its y holds the world z, here the box's 2.
    EXPECT_NEAR(b.middle.y, 2, 1e-4f);
    EXPECT_GT(b.radius, 0.5f) << "reaches past the box's footprint";
    EXPECT_GT(b.opacity, 0.4f);
    Blob core = Read(v, 6);
    EXPECT_NEAR(core.middle.x, 1, 1e-4f);
    EXPECT_NEAR(core.middle.y, 2, 1e-4f);
    EXPECT_GT(core.radius, 0.5f);
    EXPECT_LT(core.radius, b.radius) << "tighter than the blob";
    EXPECT_GT(core.opacity, b.opacity) << "and darker";
}

TEST_F(BlobShadowTest, HigherBoxesCastLargerFainterBlobs) {
    boxes.push_back(Box({0, 0.5f, 0}, {1, 1, 1}, true));
    boxes.push_back(Box({3, 2.0f, 0}, {1, 1, 1}, true));
    std::vector<BlobVertex> v;
    AppendBlobShadows(boxes, overhead, v);
    // The undersides are at 0 and 1.5. The resting box gives vertices 0 to 5 and its core 6 to 11,
    // so the higher box's blob starts at 12.
    ASSERT_EQ(v.size(), 18u) << "only the resting box has a contact core";
    Blob low = Read(v, 0), high = Read(v, 12);
    EXPECT_GT(high.radius, low.radius);
    EXPECT_LT(high.opacity, low.opacity);

    boxes.push_back(Box({-3, 20.0f, 0}, {1, 1, 1}, true));  // far too high to darken anything
    v.clear();
    AppendBlobShadows(boxes, overhead, v);
    EXPECT_EQ(v.size(), 18u);
}

TEST_F(BlobShadowTest, BlobFollowsTheSlantOfTheLight) {
    boxes.push_back(Box({0, 1.5f, 0}, {1, 1, 1}, true));
    std::vector<BlobVertex> v;
    // The underside is 1 above the ground, and this light moves 1 sideways for each 1 it falls.
    // The check below asks only for a clear shift, not an exact one.
    AppendBlobShadows(boxes, {1, -1, 0}, v);  // light travelling towards +x
    ASSERT_EQ(v.size(), 6u);
    Blob b = Read(v);
    EXPECT_GT(b.middle.x, 0.3f);
    EXPECT_NEAR(b.middle.y, 0, 1e-4f);
}

TEST_F(BlobShadowTest, LandsOnTheHighestSurfaceBelowTheBox) {
    boxes.push_back(Box({0, 0.5f, 0}, {2, 1, 2}, false));           // a step, top at 1
    boxes.push_back(Box({0, 1.5f, 0}, {1, 1, 1}, true));            // resting on the step
    // The post is taller than the step, but its z range of 3.75 to 4.25 misses the box, which
    // covers -0.5 to 0.5.
    boxes.push_back(Box({0, 0.6f, 4}, {0.5f, 1.2f, 0.5f}, false));  // a post beside, top at 1.2
    std::vector<BlobVertex> v;
    AppendBlobShadows(boxes, overhead, v);
    ASSERT_EQ(v.size(), 12u);
    Blob b = Read(v);
    EXPECT_NEAR(b.min.y, 1.0f, 0.01f);
    // Clipped to the step's top, so none of it hangs in the air past the step's edge.
    EXPECT_GE(b.min.x, -1.0f - 1e-5f);
    EXPECT_LE(b.max.x, 1.0f + 1e-5f);
}

TEST_F(BlobShadowTest, NothingUnderneathMeansNoBlob) {
    // The ground ends at x = 5, and this box starts at 19.5.
    boxes.push_back(Box({20, 0.5f, 0}, {1, 1, 1}, true));  // off the ground
    boxes.push_back(Box({0, -3.0f, 0}, {1, 1, 1}, true));  // under it
    boxes.push_back(Box({2, 0.5f, 2}, {1, 1, 1}, false));  // casts none
    BoxDraw broken = Box({0, 0.5f, 0}, {1, 1, 1}, true);
    broken.model[3].x = std::nanf("");
    boxes.push_back(broken);
    std::vector<BlobVertex> v;
    AppendBlobShadows(boxes, overhead, v);
    EXPECT_TRUE(v.empty());

    // A lone caster must not receive its own blob.
    std::vector<BoxDraw> noReceivers{Box({0, 0.5f, 0}, {1, 1, 1}, true)};
    AppendBlobShadows(noReceivers, overhead, v);
    EXPECT_TRUE(v.empty());
}

TEST_F(BlobShadowTest, DamagedLightStillGivesABlobUnderTheBox) {
    boxes.push_back(Box({1, 0.5f, 1}, {1, 1, 1}, true));
    // The zero and the level light never come down to the ground, and the second has no usable x,
    // so following them would give no finite landing point.
    for (glm::vec3 light : {glm::vec3(0), glm::vec3(std::nanf(""), -1, 0), glm::vec3(1, 0, 0)}) {
        std::vector<BlobVertex> v;
        AppendBlobShadows(boxes, light, v);
        ASSERT_EQ(v.size(), 12u);
        Blob b = Read(v);
        EXPECT_TRUE(std::isfinite(b.middle.x) && std::isfinite(b.middle.y));
        EXPECT_LT(glm::distance(b.middle, glm::vec2(1, 1)), 1.0f) << "stays near the box";
    }
}

}  // namespace
}  // namespace platform
