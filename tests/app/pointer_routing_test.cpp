// The pointer route every runner uses: a press that starts on the interface is the
// interface's alone, a press on the board reaches the game as well.

#include <gtest/gtest.h>

#include "app/pointer_routing.h"
#include "services/ad_controller.h"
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

// The rescue offer opens under the player's thumb: its Revive button lies where throws are
// dragged. Only a press made once the offer has been on screen for a moment may press it.
class RescueUnderTheThumb : public PointerRouting {
  protected:
    void SetUp() override {
        PointerRouting::SetUp();
        AdController::Instance->NoAds = true;  // a press on Revive grants the rescue at once
    }
    /// A settled cube rolls back into the lose line while the pointer is held on the board.
    void TripWhileHolding(glm::vec2 held) {
        CubeController& cube =
            gameplay().SpawnNewCube(9, false, {-1.5f, 0.98f, controller().BoardOffset() + 3.6f},
                                    glm::vec3(0.0f), false, false, 1.5f);
        Frames(1);
        Route(Type::Press, held);
        Frames(1);
        cube.Body().SetVelocity({0.0f, 0.0f, -3.0f});
        ASSERT_TRUE(RunUntil([&] { return ui().rescueScreen->Shown(); }, 1.0));
    }
    bool Revived() const { return gameplay().TotalFreeRescueDone == 1; }
};

TEST_F(RescueUnderTheThumb, ADragStartedBeforeTheOfferDoesNotPressRevive) {
    TripWhileHolding(ScreenAt(0.0f, 3.0f));
    const glm::vec2 revive = CentreOf(*ui().rescueReviveButton);
    Route(Type::Move, revive);
    Frames(2);
    Route(Type::Release, revive);
    Frames(2);
    EXPECT_FALSE(Revived());
    EXPECT_TRUE(ui().rescueScreen->Shown());
}

TEST_F(RescueUnderTheThumb, APressInTheOffersFirstMomentDoesNotPressReviveALaterOneDoes) {
    TripWhileHolding(ScreenAt(0.0f, 0.5f));
    Route(Type::Release, ScreenAt(0.0f, 0.5f));
    Frames(6);  // 0.1 s into the offer: a second flick lands on Revive
    const glm::vec2 revive = CentreOf(*ui().rescueReviveButton);
    Route(Type::Press, revive);
    Frames(6);
    Route(Type::Release, revive);
    Frames(2);
    EXPECT_FALSE(Revived()) << "a press 0.1 s into the offer pressed Revive";

    Seconds(0.3);
    InstantClick(CentreOf(*ui().rescueReviveButton));
    EXPECT_TRUE(Revived()) << "a deliberate press half a second in";
    EXPECT_FALSE(ui().rescueScreen->Shown());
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
