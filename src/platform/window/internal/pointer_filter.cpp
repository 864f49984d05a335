/*
 * Tracks one owner from its press to its release. Feed lets a press through only while nothing is
 * held, and Owns then matches moves and releases to that press, so a move without a press yields
 * nothing.
 */
#include "platform/window/internal/pointer_filter.h"

namespace platform {

bool PointerFilter::Owns(const PointerInput& input) const {
    if (!held_ || input.source != source_) return false;
    return input.source == PointerInput::Source::Mouse || input.id == id_;
}

std::optional<WindowEvent> PointerFilter::Feed(const PointerInput& input) {
    if (input.synthesized) return std::nullopt;
    using Phase = PointerInput::Phase;
    bool mouse = input.source == PointerInput::Source::Mouse;
    switch (input.phase) {
        case Phase::Down:
            // A second finger is dropped here and its later moves fail Owns, as its id differs.
            if (held_ || (mouse && !input.primaryButton)) return std::nullopt;
            held_ = true;
            source_ = input.source;
            id_ = input.id;
            return WindowEvent{WindowEvent::Type::PointerDown, input.x, input.y};
        case Phase::Move:
            if (!Owns(input)) return std::nullopt;
            return WindowEvent{WindowEvent::Type::PointerMove, input.x, input.y};
        case Phase::Up:
            // Releasing the right button must not end a left-button drag.
            if (!Owns(input) || (mouse && !input.primaryButton)) return std::nullopt;
            held_ = false;
            return WindowEvent{WindowEvent::Type::PointerUp, input.x, input.y};
    }
    return std::nullopt;
}

}  // namespace platform
