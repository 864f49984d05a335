/*
 * Keeps the widget tree and works out where a widget lies inside its parent. Children are owned by
 * their parent through children_, while parent_ is a plain pointer back up, set in Adopt and
 * followed by Shown and Contains. ComputeLocalRect writes the local part of layout_, passing each
 * input through Sane so that one NaN cannot spread into the rectangles below. VisiblyContains
 * reads the screen part, so it needs a finished layout.
 */
#include "platform/ui/widget.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/log/log.h"

namespace platform {
namespace {

std::uint64_t NextWidgetId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Widget::Widget(std::string widgetName) : name(std::move(widgetName)), id_(NextWidgetId()) {}

Widget::~Widget() = default;

bool Widget::Shown() const {
    for (const Widget* w = this; w; w = w->parent_) {
        if (!w->active_) return false;
    }
    return true;
}

void Widget::Adopt(std::unique_ptr<Widget> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
}

bool Widget::RemoveChild(const Widget& child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const std::unique_ptr<Widget>& c) { return c.get() == &child; });
    if (it == children_.end()) return false;
    children_.erase(it);
    return true;
}

void Widget::ClearChildren() {
    children_.clear();
}

bool Widget::Contains(const Widget& other) const {
    for (const Widget* w = &other; w; w = w->parent_) {
        if (w == this) return true;
    }
    return false;
}

Widget* Widget::Find(std::string_view childName) const {
    for (const auto& child : children_) {
        if (child->name == childName) return child.get();
        // A child's whole subtree is searched before its next sibling, so a deep match in an
        // earlier child wins over a later direct child.
        if (Widget* found = child->Find(childName)) return found;
    }
    return nullptr;
}

Widget* Widget::FindPath(std::string_view path) const {
    const Widget* at = this;
    while (at) {
        // For "Popup.Ok" the first round takes "Popup" and leaves "Ok"; the second finds no dot,
        // so its match is the result. Among siblings with the same name only the first is
        // followed.
        const std::size_t dot = path.find('.');
        const std::string_view step = path.substr(0, dot);
        const Widget* next = nullptr;
        for (const auto& child : at->children_) {
            if (child->name == step) {
                next = child.get();
                break;
            }
        }
        if (!next || dot == std::string_view::npos) return const_cast<Widget*>(next);
        at = next;
        path.remove_prefix(dot + 1);
    }
    return nullptr;
}

bool Widget::VisiblyContains(glm::vec2 screenPoint) const {
    if (layout_.clipped || !RectContains(layout_.screen, screenPoint)) return false;
    return !layout_.hasClip || RectContains(layout_.clip, screenPoint);
}

void Widget::WarnOnce(const char* what) const {
    // The flag is shared by all properties: after one warning a second damaged property still gets
    // its fallback, but silently.
    if (warned_) return;
    warned_ = true;
    Log::Warning("UI widget '" + name + "' (" + Kind() + ") has a damaged " + what +
                 "; a default is used");
}

float Widget::Sane(float value, float fallback, const char* what) const {
    if (std::isfinite(value)) return value;
    WarnOnce(what);
    return fallback;
}

glm::vec2 Widget::Sane(glm::vec2 value, glm::vec2 fallback, const char* what) const {
    if (std::isfinite(value.x) && std::isfinite(value.y)) return value;
    WarnOnce(what);
    return fallback;
}

glm::vec4 Widget::Sane(glm::vec4 value, glm::vec4 fallback, const char* what) const {
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(value[i])) {
            WarnOnce(what);
            return fallback;
        }
    }
    return value;
}

void Widget::ComputeLocalRect(glm::vec2 parentMin, glm::vec2 parentSize) {
    const glm::vec2 aMin = Sane(anchorMin, {0.5f, 0.5f}, "anchorMin");
    const glm::vec2 aMax = Sane(anchorMax, {0.5f, 0.5f}, "anchorMax");
    const glm::vec2 p = Sane(pivot, {0.5f, 0.5f}, "pivot");
    const glm::vec2 spanMin = parentMin + aMin * parentSize;
    const glm::vec2 spanMax = parentMin + aMax * parentSize;
    const glm::vec2 size = spanMax - spanMin + Sane(sizeDelta, {0, 0}, "sizeDelta");
    // The pivot fraction serves twice: it picks the reference point in the span and the point of
    // the widget placed there. With a parent 200 wide at 0, anchors 0 and 1, pivot 0.5 and
    // sizeDelta -20, the size is 180, the reference 100 and localMin 100 - 90 = 10.
    const glm::vec2 reference = spanMin + p * (spanMax - spanMin);
    layout_.pivotPoint = reference + Sane(anchoredPosition, {0, 0}, "anchoredPosition");
    layout_.localSize = size;
    layout_.localMin = layout_.pivotPoint - p * size;
}

}  // namespace platform
