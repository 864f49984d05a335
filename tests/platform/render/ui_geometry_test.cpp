/*
 * Checks the triangles AppendUiQuadGeometry makes for a partly filled UI rectangle, either a bar
 * or a pie. Each list is read as plain triangles, three vertices apiece. The summed area shows how
 * much is covered and point probes show where, so a wedge of the right size in the wrong place
 * still fails. Local coordinates are compared with positions as well.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/internal/ui_geometry.h"

namespace platform {
namespace {

// Half the cross product of two edges is a triangle's area. The absolute value lets either winding
// count, and overlapping triangles count twice, so a part drawn double shows up as too much area.
float Area(const std::vector<UiVertex>& v) {
    float area = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        glm::vec2 a = v[i + 1].position - v[i].position, b = v[i + 2].position - v[i].position;
        area += 0.5f * std::abs(a.x * b.y - a.y * b.x);
    }
    return area;
}

// Finds which side of each edge the point lies on. Signs that are not mixed mean inside, whichever
// way the triangle winds; a point on an edge counts as inside, so probes belong clear of borders.
bool Covers(const std::vector<UiVertex>& v, glm::vec2 p) {
    auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        float d1 = side(v[i].position, v[i + 1].position, p);
        float d2 = side(v[i + 1].position, v[i + 2].position, p);
        float d3 = side(v[i + 2].position, v[i].position, p);
        bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
        if (!(negative && positive)) return true;
    }
    return false;
}

// Its offset from the origin makes geometry that ignores x or y fail. The centre is (140, 90) and
// the area 6400.
const UiRect kSquare{100, 50, 80, 80};

// Local coordinates run from 0 to 1 across the rectangle: on kSquare, x 140 must carry (140 - 100)
// / 80 = 0.5. An empty list passes, as the empty fills need.
void ExpectLocalMatchesPosition(const UiRect& r, const std::vector<UiVertex>& v) {
    for (const UiVertex& p : v) {
        EXPECT_NEAR(p.local.x, (p.position.x - r.x) / r.w, 1e-5f);
        EXPECT_NEAR(p.local.y, (p.position.y - r.y) / r.h, 1e-5f);
        EXPECT_GE(p.local.x, -1e-5f);
        EXPECT_LE(p.local.x, 1 + 1e-5f);
        EXPECT_GE(p.local.y, -1e-5f);
        EXPECT_LE(p.local.y, 1 + 1e-5f);
    }
}

struct FillCase {
    std::string name;
    float fill;
    bool radial;
    float areaShare;
};

class UiFillTest : public ::testing::TestWithParam<FillCase> {};

// On a square, pies ending on a corner or an edge's middle cover exactly their share.
TEST_P(UiFillTest, CoversItsShareOfTheSquare) {
    const FillCase& c = GetParam();
    std::vector<UiVertex> v;
    AppendUiQuadGeometry(kSquare, c.fill, c.radial, v);
    // An eighth of a turn ends on the top right corner: a triangle of 40 * 40 / 2 = 800, which is
    // 0.125 * 6400.
    EXPECT_NEAR(Area(v), c.areaShare * kSquare.w * kSquare.h, 0.01f);
    ExpectLocalMatchesPosition(kSquare, v);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiFillTest,
    ::testing::Values(
        FillCase{"Full", 1, false, 1}, FillCase{"Empty", 0, false, 0},
        FillCase{"HalfBar", 0.5f, false, 0.5f}, FillCase{"ThirdBar", 0.3f, false, 0.3f},
        FillCase{"OverfullIsFull", 1.7f, false, 1}, FillCase{"NegativeIsEmpty", -0.2f, false, 0},
        FillCase{"NotANumberIsFull", std::nanf(""), false, 1},
        FillCase{"PieEighth", 0.125f, true, 0.125f}, FillCase{"PieQuarter", 0.25f, true, 0.25f},
        FillCase{"PieHalf", 0.5f, true, 0.5f}, FillCase{"PieFiveEighths", 0.625f, true, 0.625f},
        FillCase{"PieThreeQuarters", 0.75f, true, 0.75f}, FillCase{"PieFull", 1, true, 1},
        FillCase{"PieEmpty", 0, true, 0}),
    [](const auto& info) { return info.param.name; });

TEST(UiFill, BarGrowsFromTheLeft) {
    std::vector<UiVertex> v;
    AppendUiQuadGeometry(kSquare, 0.25f, false, v);
    // A quarter of 80 is 20, so the bar ends at x 120; the probes are at 105 and 130.
    EXPECT_TRUE(Covers(v, {kSquare.x + 5, kSquare.y + 40}));
    EXPECT_FALSE(Covers(v, {kSquare.x + 30, kSquare.y + 40}));
}

TEST(UiFill, PieRunsClockwiseFromTwelveOClock) {
    glm::vec2 centre(kSquare.x + 40, kSquare.y + 40);
    // y grows downwards: 1 o'clock is up and to the right of the centre.
    const glm::vec2 oneOClock = centre + glm::vec2(10, -30),
                    fourOClock = centre + glm::vec2(30, 15),
                    sevenOClock = centre + glm::vec2(-15, 30),
                    elevenOClock = centre + glm::vec2(-10, -30);
    std::vector<UiVertex> quarter;
    AppendUiQuadGeometry(kSquare, 0.25f, true, quarter);
    EXPECT_TRUE(Covers(quarter, oneOClock));
    EXPECT_FALSE(Covers(quarter, fourOClock));
    EXPECT_FALSE(Covers(quarter, elevenOClock));

    std::vector<UiVertex> most;
    // 0.8 of a turn is 288 degrees, between the seven o'clock probe at about 207 and the eleven
    // o'clock one at about 342.
    AppendUiQuadGeometry(kSquare, 0.8f, true, most);
    EXPECT_TRUE(Covers(most, oneOClock));
    EXPECT_TRUE(Covers(most, fourOClock));
    EXPECT_TRUE(Covers(most, sevenOClock));
    EXPECT_FALSE(Covers(most, elevenOClock));
}

TEST(UiFill, PieAnglesAreTrueAnglesOnAWideRectangle) {
    const UiRect wide{0, 0, 200, 50};
    std::vector<UiVertex> v;
    AppendUiQuadGeometry(wide, 0.25f, true, v);
    // A quarter turn ends at 3 o'clock: exactly the top right quarter of the rectangle.
    EXPECT_NEAR(Area(v), 0.25f * 200 * 50, 0.01f);
    EXPECT_TRUE(Covers(v, {190, 5}));
    EXPECT_FALSE(Covers(v, {190, 45}));
    ExpectLocalMatchesPosition(wide, v);
}

TEST(UiFill, EmptyOrBrokenRectanglesAddNothing) {
    const float nan = std::nanf("");
    for (const UiRect& r : {UiRect{0, 0, 0, 10}, UiRect{0, 0, 10, -1}, UiRect{nan, 0, 10, 10},
                            UiRect{0, 0, INFINITY, 10}}) {
        // Both calls share one list, so it stays empty only if bar and pie alike refuse the
        // rectangle.
        std::vector<UiVertex> v;
        AppendUiQuadGeometry(r, 1, false, v);
        AppendUiQuadGeometry(r, 0.5f, true, v);
        EXPECT_TRUE(v.empty());
    }
}

}  // namespace
}  // namespace platform
