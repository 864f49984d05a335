#include "platform/scene/input.h"

namespace platform {

void Input::BeginFrame() {
    pressed_ = released_ = back_ = throw_ = false;
    std::vector<Event> events;
    events.swap(pending_);
    events.insert(events.end(), queue_.begin(), queue_.end());
    queue_.clear();
    // A press and its release in one frame would leave the game no frame in which the
    // pointer is held; the release and anything after it wait for the next frame.
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        if (e.type == EventType::Back || e.type == EventType::Throw) {
            (e.type == EventType::Back ? back_ : throw_) = true;
            continue;
        }
        if (e.type == EventType::Release && pressed_) {
            pending_.assign(events.begin() + long(i), events.end());
            break;
        }
        position_ = e.screen;
        if (e.type == EventType::Press && !held_) {
            pressed_ = true;
            held_ = true;
        } else if (e.type == EventType::Release && held_) {
            released_ = true;
            held_ = false;
        }
    }
}

}  // namespace platform
