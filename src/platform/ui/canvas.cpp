/*
 * Lays out the widget tree and turns it into draw items. Layout walks from the root down, handing
 * each widget its parent's frame, alpha and clip, and stores the results in the widget's own
 * layout record. AppendDraws runs that pass first and then walks the tree again, reading those
 * records, so drawing matches the rectangles just computed. Focus and the open dropdown are
 * checked at the start of each layout.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_draw_list.h"

namespace platform {

/// What a widget's layout needs from its parent's.
struct Canvas::LayoutStep {
    LayoutFrame frame;  // the parent's content frame
    glm::vec2 parentMin{0};
    glm::vec2 parentSize{0};
    float alpha = 1;
    UiRect clip{};
    bool hasClip = false;
};

Canvas::Canvas()
    : root_(std::make_unique<Widget>("Canvas")),
      screenWidth_(static_cast<int>(scaler.referenceResolution.x)),
      screenHeight_(static_cast<int>(scaler.referenceResolution.y)) {
    Layout(screenWidth_, screenHeight_);
}

Canvas::~Canvas() = default;

void Canvas::Layout(int screenWidth, int screenHeight) {
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    scaleFactor_ = scaler.ScaleFactor(screenWidth, screenHeight);
    // Runs ahead of the tree walk, so the pass below already sees the field or list as closed.
    DropStaleState();

    const glm::vec2 screen{std::max(1, screenWidth), std::max(1, screenHeight)};
    // The root's record is filled in directly, so its own placement and localScale play no part. A
    // 1920x1080 screen at scale factor 1.5 gives it a local size of 1280x720.
    Widget::LayoutResult& laid = root_->layout_;
    laid.localMin = {0, 0};
    laid.localSize = screen / scaleFactor_;
    laid.pivotPoint = {0, 0};
    laid.screen = {0, 0, screen.x, screen.y};
    laid.pixelScale = glm::vec2(scaleFactor_);
    laid.alpha = std::clamp(root_->Sane(root_->alpha, 1, "alpha"), 0.0f, 1.0f);
    laid.clipped = false;
    laid.hasClip = false;
    root_->OnLaidOut();

    LayoutStep step;
    step.frame = LayoutFrame{{0, 0}, glm::vec2(scaleFactor_)};
    step.parentSize = laid.localSize;
    step.alpha = laid.alpha;
    for (const auto& child : root_->children_) LayoutWidget(*child, step);
}

void Canvas::LayoutWidget(Widget& widget, const LayoutStep& step) {
    widget.ComputeLocalRect(step.parentMin, step.parentSize);
    Widget::LayoutResult& laid = widget.layout_;
    const glm::vec2 scale = widget.Sane(widget.localScale, {1, 1}, "localScale");
    // Local rectangles stay unscaled; scale is carried by the frame, so it reaches this widget and
    // everything below it.
    const LayoutFrame content = step.frame.ScaledAround(laid.pivotPoint, scale);
    laid.screen = content.MapRect(laid.localMin, laid.localSize);
    laid.pixelScale = content.scale;
    // Alpha multiplies down the tree: 0.5 inside a parent at 0.5 gives 0.25.
    laid.alpha = step.alpha * std::clamp(widget.Sane(widget.alpha, 1, "alpha"), 0.0f, 1.0f);
    laid.clip = step.clip;
    laid.hasClip = step.hasClip;
    laid.clipped = step.hasClip && !RectsTouch(laid.screen, step.clip);
    // Called before ContentShift is read, so a shift changed here already applies to the children
    // in this pass.
    widget.OnLaidOut();
    if (widget.children_.empty()) return;

    LayoutStep inner{content.Shifted(widget.ContentShift()),
                     laid.localMin,
                     laid.localSize,
                     laid.alpha,
                     step.clip,
                     step.hasClip};
    if (widget.ClipsChildren()) {
        // Nested clips only shrink: a clip spanning x 0 to 100 around a widget spanning 50 to 150
        // leaves 50 to 100.
        inner.clip = step.hasClip ? IntersectRects(step.clip, laid.screen) : laid.screen;
        inner.hasClip = true;
    }
    for (const auto& child : widget.children_) LayoutWidget(*child, inner);
}

void Canvas::AppendDraws(std::vector<UiDraw>& out, int screenWidth, int screenHeight) {
    Layout(screenWidth, screenHeight);
    const float height = static_cast<float>(std::max(1, screenHeight));
    UiDrawList list(out, height);
    DrawWidget(*root_, list);
    if (const Dropdown* open = OpenDropdown()) open->AppendListDraws(list, height);
}

void Canvas::DrawWidget(const Widget& widget, UiDrawList& list) const {
    // Returning here hides the whole subtree.
    if (!widget.ActiveSelf()) return;
    // A pressed widget shrinks with everything on it; only the drawing does, so it still takes
    // presses over its whole rectangle.
    const float pressScale = widget.DrawScale();
    const bool scaled = pressScale != 1.0f && std::isfinite(pressScale) && pressScale > 0.0f;
    UiDrawList::Scaling previous;
    if (scaled) {
        const UiRect& r = widget.layout_.screen;
        previous = list.ScaleAround({r.x + r.w / 2, r.y + r.h / 2}, pressScale);
    }
    // Being clipped skips only the widget's own draws; children are still visited, since they may
    // reach outside its rectangle.
    if (!widget.layout_.clipped) {
        // partly inside a scroll view: only the inside shows
        list.SetClip(widget.layout_.hasClip ? std::optional<UiRect>(widget.layout_.clip)
                                            : std::nullopt);
        widget.AppendOwnDraws(list);
        list.SetClip(std::nullopt);
    }
    for (const auto& child : widget.children_) DrawWidget(*child, list);
    // Restored after the children, so siblings drawn next are unaffected.
    if (scaled) list.RestoreScale(previous);
}

void Canvas::DropStaleState() {
    InputField* field = FocusedField();
    if (!field) {
        // The field no longer exists, so there is only the id to forget.
        focusedId_ = 0;
    } else if (!field->Usable()) {
        EndEdit();
    }
    Dropdown* dropdown = OpenDropdown();
    // Also reached on every layout with no list open, so CloseDropdown must cope with that.
    if (!dropdown || !dropdown->Usable()) CloseDropdown();
}

}  // namespace platform
