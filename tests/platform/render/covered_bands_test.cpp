/*
 * Checks how many pixel rows at the top and bottom of the screen FindCoveredBands reports as
 * hidden behind the UI. The tests pass it lists of draws with a scale from UI units to pixels, and
 * compare the two row counts.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/internal/covered_bands.h"

namespace platform {
namespace {

constexpr int kWidth = 540, kHeight = 960;

UiDraw Panel(float x, float y, float w, float h) {
    return {UiQuadDraw{{x, y, w, h}, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f)}};
}

TEST(CoveredBands, OpaqueBarsAtTheEdgesHideTheirRows) {
    // A top bar, a strip over the banner, and between them buttons and text that hide nothing.
    std::vector<UiDraw> ui = {Panel(0, 0, 270, 58),
                              Panel(0, 442, 270, 38),
                              Panel(20, 60, 100, 40),
                              {UiTextDraw{{0, 0, 270, 58}, "0"}},
                              Panel(-5, 58, 280, 0.25f)};
    // At this scale 270 units are the full 540 pixels and the screen is 480 units high, so the
    // lower strip hides (480 - 442) * 2 = 76 rows. The line's end at 116.5 covers only half a row,
    // which is not counted.
    const CoveredBands bands = FindCoveredBands(ui, 2.0f, kWidth, kHeight);
    EXPECT_EQ(bands.top, 116);  // 58.25 UI units at 2 pixels each: the thin line joins the bar
    EXPECT_EQ(bands.bottom, 76);
}

TEST(CoveredBands, PanelsThatShowTheSceneHideNothing) {
    struct Case {
        std::string name;
        UiQuadDraw quad;
    };
    // Opaque and exactly as wide as the screen at scale 1. Each case spoils one property of a
    // fresh copy, so a failure points at that property alone.
    UiQuadDraw bar{{0, 0, 540, 100}, glm::vec4(1)};
    std::vector<Case> cases;
    cases.push_back({"see-through", bar});
    cases.back().quad.color.a = 0.9f;
    cases.push_back({"rounded", bar});
    cases.back().quad.cornerRadius = 8;
    cases.push_back({"sprite", bar});
    cases.back().quad.sprite = "panel.png";
    cases.push_back({"half filled", bar});
    cases.back().quad.fill = 0.5f;
    cases.push_back({"clipped", bar});
    cases.back().quad.clip = UiRect{0, 0, 540, 50};
    cases.push_back({"not edge to edge", bar});
    cases.back().quad.rect.w = 539;
    cases.push_back({"away from the edge", bar});
    cases.back().quad.rect.y = 10;
    cases.push_back({"broken", bar});
    cases.back().quad.rect.h = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : cases) {
        const CoveredBands bands = FindCoveredBands({UiDraw{c.quad}}, 1.0f, kWidth, kHeight);
        EXPECT_EQ(bands.top, 0) << c.name;
        EXPECT_EQ(bands.bottom, 0) << c.name;
    }
}

TEST(CoveredBands, AFullScreenPanelLeavesTheSceneWhole) {
    // The panels overlap from 480 to 500 and leave no row free. Taken one by one they would hide
    // 500 + 480 = 980 rows of 960, so both bands must be 0 instead.
    const CoveredBands bands =
        FindCoveredBands({Panel(0, 0, 540, 500), Panel(0, 480, 540, 480)}, 1.0f, kWidth, kHeight);
    EXPECT_EQ(bands.top, 0);
    EXPECT_EQ(bands.bottom, 0);
}

}  // namespace
}  // namespace platform
