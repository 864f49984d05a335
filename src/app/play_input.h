#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "app/replay_format.h"
#include "platform/ads/test_ad_network.h"
#include "platform/scene/scene.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/widget.h"

class ReplayRecorder;

/// The one way into the simulation: every frame and every input of every runner (the window,
/// a script, the bot, a replay) passes here, in the order it reaches the game, and the
/// recorder, when one listens, writes it down before the game sees it. Whatever new input a
/// runner gains (a key that aims, a controller) must arrive as one of these calls.
class PlayInput {
  public:
    PlayInput(platform::Scene& scene, ReplayRecorder* recorder) : scene_(scene), rec_(recorder) {}

    /// Runs one frame of `realSeconds` (the time scale turns it into the game's step).
    void Frame(float realSeconds);
    /// A pointer event in screen pixels (bottom-left origin), or the back key, through the
    /// ads, the interface and the game's input (pointer_routing.h).
    void Pointer(platform::Input::EventType type, glm::vec2 screen);
    /// A widget clicked by name, as the headless protocol and the bot click them.
    bool Click(platform::Widget& widget);
    bool Choose(platform::Dropdown& dropdown, int option);
    void Key(replay::KeyPress key);
    void Type(const std::string& text);
    void App(replay::AppEvent event);
    /// What a test forces on the desktop's test ads; false when it could not happen.
    bool Ads(replay::AdsForce what, std::optional<platform::ads::AdFormat> format, int count);
    void Resize(int width, int height);
    /// The throw key (Space, Enter while no field is edited, a controller's A).
    void Throw();
    /// The keys' or stick's aim, -1 (left) to 1 (right), 0 at rest: a state, kept until changed.
    void Aim(float axis);
    /// The wheel over the list under `screen`; false when no list lies there.
    bool Scroll(glm::vec2 screen, float notches);

    platform::Scene& Scene() { return scene_; }

    /// The child indices that lead from the canvas root to `widget`, and back.
    static std::vector<std::uint32_t> PathOf(const platform::Widget& widget);
    static platform::Widget* WidgetAt(const std::vector<std::uint32_t>& path);

  private:
    platform::Scene& scene_;
    ReplayRecorder* rec_;
    std::optional<float> timeScale_;
    float aim_ = 0;
};
