// A window resized during play: the interface scale and the camera follow every new size, in
// both orientations, and go back to the scene's own settings in a 9:16 window.

#include <gtest/gtest.h>

#include "support/game_scene_fixture.h"
#include "ui/interface_canvas.h"
#include "ui/ui_controller.h"

namespace {

class WindowSize : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Resize(540, 960);
    }
    UIController& ui() const { return *UIController::Instance; }
    platform::Canvas& canvas() const { return InterfaceCanvas::Instance->canvas; }
    void Resize(int width, int height) {
        scene->screen.width = width;
        scene->screen.height = height;
        Frames(2);
        canvas().Layout(width, height);
    }
    static bool Overlap(const platform::UiRect& a, const platform::UiRect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }
    /// Every widget of the HUD that the player presses lies inside the window and clear of the
    /// others.
    void ExpectHudButtonsApartAndInside() {
        const std::vector<platform::Widget*> buttons{
            ui().settingsButton, ui().leaderboardButton, ui().colorCubeButton, ui().bombCubeButton,
            ui().noAdsButton,    ui().retryButton,       ui().changeModeButton};
        const float w = float(scene->screen.width), h = float(scene->screen.height);
        for (size_t i = 0; i < buttons.size(); ++i) {
            const platform::UiRect a = buttons[i]->ScreenRect();
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= w + 0.5f && a.y + a.h <= h + 0.5f)
                << buttons[i]->name << " leaves the window";
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(Overlap(a, buttons[j]->ScreenRect()))
                    << buttons[i]->name << " covers " << buttons[j]->name;
        }
    }
    /// The outer faces of both side walls at the lose line, on screen.
    void ExpectBothWallsInView() {
        for (const float x : {-3.0f, 3.0f}) {
            const glm::vec3 s = camera->WorldToScreenPoint({x, 1.405f, 2.55f});
            EXPECT_GE(s.x, 0.0f) << "the wall at x " << x << " is cut off";
            EXPECT_LE(s.x, float(scene->screen.width)) << "the wall at x " << x << " is cut off";
        }
    }
};

TEST_F(WindowSize, TheLayoutFollowsEverySizeChange) {
    const float portraitScale = canvas().ScaleFactor();
    const float portraitFov = camera->VerticalFieldOfView();
    EXPECT_NEAR(portraitScale, 0.5f, 1e-3f) << "a 9:16 window matches its width";
    ExpectHudButtonsApartAndInside();
    ExpectBothWallsInView();

    Resize(1200, 700);  // landscape: the interface fits the height
    EXPECT_NEAR(canvas().ScaleFactor(), 700.0f / 1920.0f, 1e-3f);
    ExpectHudButtonsApartAndInside();
    ExpectBothWallsInView();
    const glm::vec3 farWall = camera->WorldToScreenPoint({0.0f, 1.405f, 15.0f});
    EXPECT_LT(farWall.y, 700.0f - ui().mainUI->ScreenRect().h)
        << "the top bar covers the far end of the board";

    Resize(1800, 600);  // wider still
    EXPECT_NEAR(canvas().ScaleFactor(), 600.0f / 1920.0f, 1e-3f);
    ExpectHudButtonsApartAndInside();

    Resize(300, 900);  // narrower than 9:16: the camera widens to keep both walls
    ExpectHudButtonsApartAndInside();
    ExpectBothWallsInView();
    EXPECT_GT(camera->VerticalFieldOfView(), portraitFov);

    Resize(540, 960);
    EXPECT_FLOAT_EQ(canvas().ScaleFactor(), portraitScale);
    EXPECT_FLOAT_EQ(camera->VerticalFieldOfView(), portraitFov);
}

TEST_F(WindowSize, AThrowAimedAfterAResizeGoesWhereThePointerIs) {
    Frames(30);
    Resize(300, 900);
    CubeController* cube = Throwing();
    ASSERT_NE(cube, nullptr);
    Press(0.0f, 3.0f);
    Move(1.0f, 3.0f);
    Seconds(0.3);
    EXPECT_NEAR(Position(*cube).x, 1.7f, 0.05f) << "a drag of 1 m moves the cube 1.7 m";
    Release(1.0f, 3.0f);
    EXPECT_FALSE(cube->isThrowing);
}

}  // namespace
