#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_frame.h"
#include "platform/ui/layout_frame.h"

namespace platform {

class UiDrawList;

/// One node of the interface tree. A plain widget draws nothing and serves as a group; the
/// kinds that draw derive from it. Positions work like a phone UI toolkit's rect transform, in
/// reference pixels with (0,0) at the bottom left of the parent:
/// - the anchors pick a span of the parent (0..1 on each axis; equal anchors pick a point),
/// - the widget's size is that span plus `sizeDelta`,
/// - `anchoredPosition` moves the widget's pivot away from the point `pivot` of the span.
/// The canvas computes every widget's rectangle in Canvas::Layout(); the getters below read the
/// results of the last layout.
class Widget {
  public:
    explicit Widget(std::string name = {});
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    std::string name;
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0, 0};
    glm::vec2 sizeDelta{100, 100};
    /// Scales the widget and everything under it around its pivot (for pops and bounces).
    glm::vec2 localScale{1, 1};
    /// The widget's tint; what it tints depends on the kind (a plain widget draws nothing).
    glm::vec4 color{1, 1, 1, 1};
    /// Multiplies the opacity of this widget and everything under it (fading a whole screen).
    /// It does not stop the widget from taking pointer presses.
    float alpha = 1;
    /// Whether the pointer can land on this widget. A target blocks everything drawn before
    /// it; presses on a widget that does not react pass to the nearest reacting parent.
    bool raycastTarget = false;

    /// The kind's name for state dumps: "Widget", "Panel", "Button", ...
    virtual const char* Kind() const { return "Widget"; }

    bool ActiveSelf() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    /// Active, and every parent active: the widget is drawn and can be pressed.
    bool Shown() const;

    /// Creates a child drawn after (above) the existing ones.
    template <class T, class... Args>
    T& AddChild(std::string childName, Args&&... args) {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        child->name = std::move(childName);
        T& ref = *child;
        Adopt(std::move(child));
        return ref;
    }
    /// Destroys a direct child and everything under it; false when it is not a direct child.
    bool RemoveChild(const Widget& child);
    void ClearChildren();
    Widget* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Widget>>& Children() const { return children_; }
    /// Whether `other` is this widget or lies anywhere under it.
    bool Contains(const Widget& other) const;

    /// The first widget under this one (depth first, in draw order) named `childName`.
    Widget* Find(std::string_view childName) const;
    /// Find() as a given kind; null when the first widget of that name is of another kind.
    template <class T>
    T* Find(std::string_view childName) const {
        return dynamic_cast<T*>(Find(childName));
    }
    /// Follows direct children by name: "Popup.Buttons.Ok". Null when a step is missing.
    Widget* FindPath(std::string_view path) const;
    template <class T>
    T* FindPath(std::string_view path) const {
        return dynamic_cast<T*>(FindPath(path));
    }

    /// Unique among all widgets of the process; the canvas remembers pressed and focused
    /// widgets by id, so a widget destroyed meanwhile is simply not found again.
    std::uint64_t Id() const { return id_; }

    /// The widget's size in reference pixels, before its scale.
    glm::vec2 Size() const { return layout_.localSize; }
    /// Where the widget is on screen: pixels, bottom-left origin, scales applied.
    const UiRect& ScreenRect() const { return layout_.screen; }
    /// The product of this widget's alpha and its parents'.
    float EffectiveAlpha() const { return layout_.alpha; }
    /// Whether a scroll view above it hides it completely.
    bool Clipped() const { return layout_.clipped; }
    /// Whether the visible part of the widget (its rectangle less what scroll views above it
    /// cut off) holds a screen point. Ignores what is drawn over it.
    bool VisiblyContains(glm::vec2 screenPoint) const;

  protected:
    /// The results of the last layout, for drawing.
    struct LayoutResult {
        glm::vec2 localMin{0};   // in the parent's frame, reference pixels
        glm::vec2 localSize{0};  // reference pixels, before scale
        glm::vec2 pivotPoint{0};
        UiRect screen{};
        /// Screen pixels per reference pixel for this widget's content (canvas scale times
        /// every scale down to and including this widget's).
        glm::vec2 pixelScale{1};
        float alpha = 1;
        bool clipped = false;
        /// The visible part of the screen for this widget (the scroll views above it).
        UiRect clip{};
        bool hasClip = false;
    };

    /// Adds this widget's own items (not its children's). Only called for shown, unclipped
    /// widgets after a layout.
    virtual void AppendOwnDraws(UiDrawList& list) const { (void)list; }
    /// How far the children are moved inside this widget, in reference pixels.
    virtual glm::vec2 ContentShift() const { return {0, 0}; }
    /// Whether children outside this widget's rectangle are hidden.
    virtual bool ClipsChildren() const { return false; }
    /// How much smaller than its rectangle this widget and its children are drawn.
    virtual float DrawScale() const { return 1; }
    /// Called after this widget's rectangle is computed and before its children's.
    virtual void OnLaidOut() {}

    const LayoutResult& Laid() const { return layout_; }

    /// `value` when it is a finite number, else `fallback` and (the first time for this
    /// widget) a warning naming the widget and `what`.
    float Sane(float value, float fallback, const char* what) const;
    glm::vec2 Sane(glm::vec2 value, glm::vec2 fallback, const char* what) const;
    glm::vec4 Sane(glm::vec4 value, glm::vec4 fallback, const char* what) const;
    /// Warns that `what` is damaged, the first time for this widget.
    void WarnOnce(const char* what) const;

  private:
    friend class Canvas;

    void Adopt(std::unique_ptr<Widget> child);
    /// Places this widget in a parent rectangle given in the same frame.
    void ComputeLocalRect(glm::vec2 parentMin, glm::vec2 parentSize);

    std::uint64_t id_;
    bool active_ = true;
    Widget* parent_ = nullptr;
    std::vector<std::unique_ptr<Widget>> children_;
    LayoutResult layout_;
    // One warning per widget is enough to find a damaged value without flooding the log
    // every frame.
    mutable bool warned_ = false;
};

/// Puts `w` at a point of its parent: anchor and pivot in 0..1, position and size in reference
/// pixels.
inline void Place(Widget& w, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
    w.anchorMin = w.anchorMax = anchor;
    w.pivot = pivot;
    w.anchoredPosition = pos;
    w.sizeDelta = size;
}

/// Makes `w` cover its parent exactly.
inline void Stretch(Widget& w) {
    w.anchorMin = {0, 0};
    w.anchorMax = {1, 1};
    w.pivot = {0.5f, 0.5f};
    w.anchoredPosition = {0, 0};
    w.sizeDelta = {0, 0};
}

}  // namespace platform
