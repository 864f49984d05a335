/*
 * Opens real SDL windows and checks what Window reports when the driver works, when it fails and
 * when the size is unusable. The driver is chosen through a process-wide environment variable, so
 * each test sets it before Open.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/window/window.h"

namespace platform {
namespace {

TEST(WindowTest, OpensOffscreenWithoutADisplay) {
    Log::SetEcho(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::unique_ptr<Window> window = Window::Open("window test", 320, 200);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Offscreen());
    EXPECT_EQ(Window::OpenProblem(), "") << "the driver asked for worked";
    EXPECT_EQ(window->Size(), glm::ivec2(320, 200));
    glm::ivec2 drawable = window->DrawableSize();
    // The drawable is counted in pixels and may exceed the window's size on a dense display, so
    // only a lower bound holds.
    EXPECT_GE(drawable.x, 320);
    EXPECT_GE(drawable.y, 200);

    DisplayInfo display = window->Display();
    EXPECT_GT(display.width, 0);
    EXPECT_GT(display.height, 0);
    EXPECT_GT(display.dpi, 0);
    EXPECT_GT(display.refreshNumerator, 0);
    EXPECT_GT(display.refreshDenominator, 0);

    // Nothing has touched an offscreen window.
    std::vector<WindowEvent> events;
    window->PollEvents(events);
    for (const WindowEvent& e : events) {
        EXPECT_NE(e.type, WindowEvent::Type::PointerDown);
        EXPECT_NE(e.type, WindowEvent::Type::BackKey);
    }
    // These two have no result to check; they only have to get through without a screen.
    window->SetKeepAwake(true);
    window->SwapBuffers();
}

TEST(WindowTest, FailingVideoDriverFallsBackToOffscreen) {
    Log::SetEcho(false);
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::unique_ptr<Window> window = Window::Open("window test", 320, 200);
    // Restored before the first assertion, so a failure here cannot leave the bad name to later
    // tests.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Offscreen());
    EXPECT_EQ(window->Size(), glm::ivec2(320, 200));
    // SDL's own words, for the player to read
    EXPECT_NE(Window::OpenProblem().find("no-such-driver not available"), std::string::npos)
        << Window::OpenProblem();
}

TEST(WindowTest, UnusableSizeOpensTheDefaultWindow) {
    Log::SetEcho(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Zero and a negative number cover both kinds of unusable side.
    std::unique_ptr<Window> window = Window::Open("window test", 0, -3);
    ASSERT_NE(window, nullptr);
    EXPECT_GT(window->Size().x, 0);
    EXPECT_GT(window->Size().y, window->Size().x) << "a phone-shaped portrait window";
}

}  // namespace
}  // namespace platform
