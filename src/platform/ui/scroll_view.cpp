/*
 * Keeps the scroll offset in range: content 1000 high in a 300 viewport allows 0 to 700, shorter
 * content only 0.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>

namespace platform {

float ScrollView::MaxScrollOffset() const {
    const float content = Sane(contentHeight, 0, "contentHeight");
    return std::max(0.0f, content - Size().y);
}

void ScrollView::SetScrollOffset(float offset) {
    offset_ = std::clamp(Sane(offset, 0, "scroll offset"), 0.0f, MaxScrollOffset());
}

}  // namespace platform
