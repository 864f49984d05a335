// A game controller through SDL's controller layer: the left stick and the d-pad aim, A throws,
// B is the back key; everything else on the pad does nothing.

#include <gtest/gtest.h>

#include "platform/window/internal/controller_input.h"

namespace platform {
namespace {

using Type = WindowEvent::Type;

SDL_Event Button(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}

SDL_Event Axis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// Feeds hand-made SDL events to the translator, with no device or window needed.
class ControllerInput : public testing::Test {
  protected:
    // Returns only what this one event produced, as the list starts empty on each call.
    std::vector<WindowEvent> Feed(const SDL_Event& e) {
        std::vector<WindowEvent> out;
        TranslateControllerInput(e, controls, out);
        return out;
    }
    // Kept across Feed calls within a test, so a release or a centred stick is judged against what
    // was held before.
    PlayControls controls;
};

TEST_F(ControllerInput, AThrowsAndBIsTheBackKeyOnThePressOnly) {
    auto a = Feed(Button(SDL_CONTROLLER_BUTTON_A, true));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].type, Type::ThrowKey);
    EXPECT_TRUE(Feed(Button(SDL_CONTROLLER_BUTTON_A, false)).empty());
    auto b = Feed(Button(SDL_CONTROLLER_BUTTON_B, true));
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].type, Type::BackKey);
    // An unmapped button yields no event even when pressed.
    EXPECT_TRUE(Feed(Button(SDL_CONTROLLER_BUTTON_X, true)).empty());
}

TEST_F(ControllerInput, TheDpadAndTheLeftStickAim) {
    auto left = Feed(Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].type, Type::Aim);
    EXPECT_EQ(left[0].value, -1.0f);
    // Letting go is an event of its own, with value 0. It also clears the way for the stick below:
    // left still held would cancel a full lean to the right.
    EXPECT_EQ(Feed(Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false)).at(0).value, 0.0f);

    auto stick = Feed(Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    ASSERT_EQ(stick.size(), 1u);
    EXPECT_FLOAT_EQ(stick[0].value, 1.0f);
    EXPECT_TRUE(Feed(Axis(SDL_CONTROLLER_AXIS_RIGHTX, -32767)).empty()) << "the right stick";
    // 3000 of 32767 is a lean of about 0.09, which counts as rest; the aim falls from 1 to 0, so
    // an event is still sent.
    EXPECT_FLOAT_EQ(Feed(Axis(SDL_CONTROLLER_AXIS_LEFTX, 3000)).at(0).value, 0.0f)
        << "back inside the dead zone";
}

}  // namespace
}  // namespace platform
