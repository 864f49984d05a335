/*
 * Builds ribbons from lines and trails and checks the triangles, six vertices for each segment. A
 * line must lie flat at its own height with a constant width, while a trail turns towards the
 * camera and fades and narrows towards its oldest point. The trail tests go through Pairs, which
 * recovers the two edge vertices at each point and so depends on the order in which vertices are
 * appended. Unusable input must add nothing.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/internal/ribbon_geometry.h"

namespace platform {
namespace {

constexpr float kEps = 1e-4f;

TEST(LineRibbon, LiesFlatWithTheGivenWidth) {
    LineDraw line;
    line.from = {0, 0.02f, 0};
    // The line runs 3 in x and 4 in z, so it is 5 long and slanted, and a ribbon widened along a
    // world axis would fail the distance check.
    line.to = {3, 0.02f, -4};
    line.width = 0.1f;
    line.color = {1, 0.5f, 0, 0.7f};
    std::vector<RibbonVertex> v;
    AppendLineRibbon(line, v);
    ASSERT_EQ(v.size(), 6u);
    glm::vec3 dir = glm::normalize(line.to - line.from);
    for (const RibbonVertex& p : v) {
        EXPECT_NEAR(p.position.y, 0.02f, kEps) << "flat on the ground";
        // Half the width to the side of the line's axis.
        glm::vec3 rel = p.position - line.from;
        // Taking away the part along the line leaves the distance to the side, which must be 0.1 /
        // 2 = 0.05 at every vertex.
        glm::vec3 offAxis = rel - dir * glm::dot(rel, dir);
        EXPECT_NEAR(glm::length(offAxis), 0.05f, kEps);
        // The sign tells the two edges apart; here only the size matters.
        EXPECT_NEAR(std::abs(p.across), 1.0f, kEps);
        EXPECT_EQ(p.color, line.color);
    }
}

TEST(LineRibbon, DegenerateLinesAddNothing) {
    const float nan = std::nanf("");
    LineDraw point{.from = {1, 0, 1}, .to = {1, 0, 1}};
    // A vertical line has a length but no direction on the ground, so a flat ribbon has no side to
    // widen towards.
    LineDraw vertical{.from = {0, 0, 0}, .to = {0, 2, 0}};
    LineDraw noWidth{.from = {0, 0, 0}, .to = {1, 0, 0}, .width = 0};
    LineDraw broken{.from = {nan, 0, 0}, .to = {1, 0, 0}};
    for (const LineDraw& line : {point, vertical, noWidth, broken}) {
        std::vector<RibbonVertex> v;
        AppendLineRibbon(line, v);
        EXPECT_TRUE(v.empty());
    }
}

class TrailRibbonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Oldest point first; four points make three segments, and the last one bends so that the
        // direction changes.
        trail.points = {{0, 0.5f, 0}, {0, 0.5f, -1}, {0, 0.5f, -2}, {0.5f, 0.5f, -3}};
        trail.width = 0.6f;
        trail.color = {0.2f, 0.9f, 1.0f, 0.8f};
    }
    // The two vertices on each trail point, oldest first: each segment's first triangle starts
    // with the segment's start pair.
    std::vector<std::pair<RibbonVertex, RibbonVertex>> Pairs(const std::vector<RibbonVertex>& v) {
        std::vector<std::pair<RibbonVertex, RibbonVertex>> pairs;
        // The list must not be empty, or the indexes after this loop would wrap around. With 18
        // vertices the loop takes pairs at 0, 6 and 12, and the closing pair makes four, one for
        // each point.
        for (size_t i = 0; i < v.size(); i += 6) pairs.push_back({v[i], v[i + 1]});
        // The last two vertices are taken in reverse so that first stays on the same edge as in
        // the other pairs; the twist test relies on this.
        pairs.push_back({v[v.size() - 1], v[v.size() - 2]});  // end of the last segment
        return pairs;
    }

    TrailDraw trail;
    glm::vec3 camera{0, 6, 8};
};

TEST_F(TrailRibbonTest, FadesFromNothingAtTheOldestPoint) {
    std::vector<RibbonVertex> v;
    AppendTrailRibbon(trail, camera, v);
    ASSERT_EQ(v.size(), 6u * 3);
    auto pairs = Pairs(v);
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_NEAR(pairs.front().first.color.a, 0.0f, kEps);
    // The newest point keeps the trail's own alpha of 0.8.
    EXPECT_NEAR(pairs.back().first.color.a, 0.8f, kEps);
    for (size_t i = 1; i < pairs.size(); ++i) {
        EXPECT_GT(pairs[i].first.color.a, pairs[i - 1].first.color.a);
    }
    // Only alpha fades; the colour itself stays the same along the trail.
    EXPECT_EQ(glm::vec3(pairs[1].first.color), glm::vec3(trail.color));
}

TEST_F(TrailRibbonTest, NewestEndIsFullWidthAndFacesTheCamera) {
    std::vector<RibbonVertex> v;
    AppendTrailRibbon(trail, camera, v);
    auto pairs = Pairs(v);
    const auto& [a, b] = pairs.back();
    // The newest point has the trail's whole width; the tail is checked against the same 0.6
    // below.
    EXPECT_NEAR(glm::distance(a.position, b.position), 0.6f, kEps);
    // The edges carry opposite values, so the middle of the ribbon is at 0.
    EXPECT_NEAR(a.across, -b.across, kEps);
    // Across the ribbon is perpendicular to the view ray, so the camera sees its full width.
    glm::vec3 across = glm::normalize(a.position - b.position);
    glm::vec3 toCamera = glm::normalize(camera - trail.points.back());
    EXPECT_NEAR(glm::dot(across, toCamera), 0.0f, kEps);
    const auto& [tailA, tailB] = pairs.front();
    EXPECT_LT(glm::distance(tailA.position, tailB.position), 0.6f) << "tapers towards the tail";
}

TEST_F(TrailRibbonTest, StripDoesNotTwistWhereTheTrailDoublesBack) {
    // A cube tossed straight up and falling back, seen from the front: on screen the trail
    // reverses, and a naive side vector flips there, pinching the ribbon into a bow tie.
    trail.points = {{0, 0, 0}, {0, 1, 0.1f}, {0, 1.2f, 0.2f}, {0, 1, 0.3f}, {0, 0, 0.4f}};
    std::vector<RibbonVertex> v;
    AppendTrailRibbon(trail, {0, 0.6f, 10}, v);
    auto pairs = Pairs(v);
    ASSERT_EQ(pairs.size(), 5u);
    for (size_t i = 1; i < pairs.size(); ++i) {
        glm::vec3 before = pairs[i - 1].first.position - pairs[i - 1].second.position;
        glm::vec3 now = pairs[i].first.position - pairs[i].second.position;
        // Both vectors run from the second edge to the first. If the edges swapped sides between
        // two points, the vectors would point opposite ways and the product would turn negative.
        EXPECT_GT(glm::dot(before, now), 0.0f) << "point " << i;
    }
}

TEST_F(TrailRibbonTest, TooFewDistinctPointsAddNothing) {
    const float nan = std::nanf("");
    // In turn: no points, one point, one point three times over, and a NaN that leaves a single
    // usable point.
    for (std::vector<glm::vec3> points : std::vector<std::vector<glm::vec3>>{
             {}, {{1, 2, 3}}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {{nan, 0, 0}, {1, 0, 0}}}) {
        trail.points = points;
        std::vector<RibbonVertex> v;
        AppendTrailRibbon(trail, camera, v);
        EXPECT_TRUE(v.empty()) << points.size() << " points";
    }
}

TEST_F(TrailRibbonTest, RepeatedPointsAreSkipped) {
    trail.points = {{0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 0, -1}, {0, 0, -2}};
    std::vector<RibbonVertex> v;
    AppendTrailRibbon(trail, camera, v);
    // The five points hold three distinct ones, so two segments remain. A repeated point would
    // make a segment with no direction, and normalising that gives NaN, which the loop below looks
    // for.
    EXPECT_EQ(v.size(), 6u * 2);
    for (const RibbonVertex& p : v)
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.z));
}

}  // namespace
}  // namespace platform
