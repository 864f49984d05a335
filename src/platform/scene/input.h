#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace platform {

/// The primary pointer and the back key as the game reads them in a frame. Runners queue raw
/// events; the scene applies them at the start of each frame.
class Input {
  public:
    enum class EventType { Press, Move, Release, Back, Throw };

    /// Screen position in pixels, origin bottom-left.
    void Queue(EventType type, glm::vec2 screen = {0, 0}) { queue_.push_back({type, screen}); }
    void BeginFrame();

    bool GetPointerDown() const { return pressed_; }  ///< pressed in this frame
    bool GetPointer() const { return held_; }         ///< held, including the press frame
    bool GetPointerUp() const { return released_; }   ///< released in this frame
    glm::vec2 PointerPosition() const { return position_; }
    bool GetBackKeyDown() const { return back_; }

    /// The keyboard's and a game controller's aim: -1 (left) to 1 (right), 0 at rest. It is a
    /// state, not an event: runners set it whenever the keys or the stick change.
    void SetAim(float axis) { aim_ = axis > 1 ? 1 : axis < -1 ? -1 : axis; }
    float AimAxis() const { return aim_; }
    /// The throw key (Space, Enter, a controller's A) went down in this frame.
    bool GetThrowDown() const { return throw_; }

  private:
    struct Event {
        EventType type;
        glm::vec2 screen;
    };
    std::vector<Event> queue_;
    std::vector<Event> pending_;  // events after a release in the same frame wait a frame
    bool pressed_ = false, held_ = false, released_ = false, back_ = false, throw_ = false;
    float aim_ = 0;
    glm::vec2 position_{0, 0};
};

}  // namespace platform
