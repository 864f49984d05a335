// The pointer route every runner uses: a press that starts on the interface is the
// interface's alone, a press on the board reaches the game as well.

#include <gtest/gtest.h>

#include "app/pointer_routing.h"
#include "support/game_scene_fixture.h"
#include "ui/interface_canvas.h"
#include "ui/ui_controller.h"

namespace {

class PointerRouting : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Frames(30);  // the game loads and the first throwing cube grows in
        ASSERT_NE(Throwing(), nullptr);
    }
    UIController& ui() const { return *UIController::Instance; }
    platform::Canvas& canvas() const { return InterfaceCanvas::Instance->canvas; }
    glm::vec2 CentreOf(const platform::Widget& w) {
        canvas().Layout(scene->screen.width, scene->screen.height);
        const platform::UiRect r = canvas().ScreenRect(w);
        return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    }
    void Route(Type type, glm::vec2 screen) { RoutePointer(*scene, type, screen); }
    /// Press and release at one point within one frame, as an instant mouse click comes.
    void InstantClick(glm::vec2 screen) {
        Route(Type::Press, screen);
        Route(Type::Release, screen);
        Frames(3);
    }
};

TEST_F(PointerRouting, AnInstantClickOnAScreensCloseButtonClosesItWithoutThrowing) {
    ui().OnSettingsButtonPressed();
    Frames(1);
    platform::Widget* close = canvas().Find("settingsCloseButton");
    ASSERT_NE(close, nullptr);
    CubeController* cube = Throwing();
    const glm::vec2 at = CentreOf(*close);
    ASSERT_GT(WorldAt(at).y, 1.0f) << "the button lies over the throwing area";

    InstantClick(at);
    EXPECT_FALSE(ui().settingsScreen->Shown());
    EXPECT_FALSE(controller().isSettingsPanelOn);
    EXPECT_EQ(Throwing(), cube) << "the click threw the cube";
    EXPECT_TRUE(cube->isThrowing);
    EXPECT_FALSE(cube->isHolding);
}

TEST_F(PointerRouting, AnInstantClickOnTheBoardStillThrows) {
    CubeController* cube = Throwing();
    InstantClick(ScreenAt(0.0f, 3.0f));
    EXPECT_FALSE(cube->isThrowing);
    EXPECT_NE(Throwing(), cube);
}

TEST_F(PointerRouting, ADragReleasedOverTheCancelButtonKeepsTheCube) {
    CubeController* cube = Throwing();
    Route(Type::Press, ScreenAt(0.0f, 3.0f));
    Frames(2);
    ASSERT_TRUE(cube->isHolding);
    ASSERT_TRUE(ui().throwCancelButton->Shown()) << "the drag shows the cancel button";
    const glm::vec2 cancel = CentreOf(*ui().throwCancelButton);
    Route(Type::Move, cancel);
    Frames(2);
    Route(Type::Release, cancel);
    Frames(2);
    EXPECT_EQ(Throwing(), cube);
    EXPECT_TRUE(cube->isThrowing);
    EXPECT_FALSE(cube->isHolding) << "the game saw the release";
    EXPECT_FALSE(ui().throwCancelButton->Shown());
}

// A button pressed and then moved away by the game, within one frame: the release sees where
// it is now, as the player does.
TEST_F(PointerRouting, AReleaseAfterAPressedButtonMovedAwayClicksNothing) {
    ui().OnSettingsButtonPressed();
    Frames(1);
    platform::Widget* close = canvas().Find("settingsCloseButton");
    ASSERT_NE(close, nullptr);
    const glm::vec2 at = CentreOf(*close);
    Route(Type::Press, at);
    close->anchoredPosition.x += 400.0f;
    Route(Type::Move, at + glm::vec2(1.0f, 0.0f));
    Route(Type::Release, at + glm::vec2(1.0f, 0.0f));
    Frames(3);
    EXPECT_TRUE(ui().settingsScreen->Shown()) << "the moved button was clicked";

    Route(Type::Press, CentreOf(*close));
    Route(Type::Release, CentreOf(*close));
    Frames(3);
    EXPECT_FALSE(ui().settingsScreen->Shown()) << "where it is now, it clicks";
}

}  // namespace
