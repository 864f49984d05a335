#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_frame.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/widget.h"

namespace platform {

class Dropdown;
class InputField;
class ScrollView;
class Selectable;
class UiDrawList;

/// Owns an interface tree spanning the whole screen, lays it out, routes the pointer and typed
/// text to it and turns it into draw items. Screen positions are pixels with a bottom-left
/// origin; draw items use window pixels with a top-left origin.
///
/// Per frame: pointer and text events (they use the last layout, which is what the player
/// saw), game logic changing widgets, then AppendDraws (which lays out again).
class Canvas {
  public:
    Canvas();
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    CanvasScaler scaler;
    /// How far, in screen pixels, a press must move before it drags a scroll view instead of
    /// pressing what is under it.
    float dragThreshold = 10;
    /// How far one notch of the mouse wheel scrolls, in reference pixels.
    float wheelStep = 120;
    /// Called when the pointer presses a usable widget, before it is released (the press
    /// animation). It must not change the tree.
    std::function<void(Selectable&)> onPress;

    /// The root group: as large as the canvas, never moved or scaled.
    Widget& Root() { return *root_; }
    const Widget& Root() const { return *root_; }
    Widget* Find(std::string_view name) const { return root_->Find(name); }
    Widget* FindPath(std::string_view path) const { return root_->FindPath(path); }

    /// Computes every widget's rectangle for a screen of this size (cheap: call every frame).
    /// Also ends editing of a hidden input field and closes a hidden dropdown.
    void Layout(int screenWidth, int screenHeight);
    /// Screen pixels per reference pixel, as of the last layout.
    float ScaleFactor() const { return scaleFactor_; }
    /// The canvas size in reference pixels (the screen divided by the scale factor).
    glm::vec2 ReferenceSize() const { return root_->Size(); }
    /// A widget's screen rectangle from the last layout: pixels, bottom-left origin.
    UiRect ScreenRect(const Widget& widget) const { return widget.ScreenRect(); }

    /// The pointer, in screen pixels with a bottom-left origin. A button clicks when pressed
    /// and released over it; the top-most pressable widget under the pointer takes the press.
    void PointerDown(glm::vec2 screenPoint);
    void PointerMove(glm::vec2 screenPoint);
    void PointerUp(glm::vec2 screenPoint);
    /// The mouse wheel over a screen point: the scroll view under it moves by `notches`
    /// (> 0 towards the top of its content); false when there is none to move.
    bool Scroll(glm::vec2 screenPoint, float notches);
    /// Forgets a press without clicking (the window lost the pointer).
    void CancelPointer();
    /// Whether a press here would land on the interface rather than on the game below it.
    bool IsPointerOverRaycastTarget(glm::vec2 screenPoint) const;
    /// Whether the pointer's next move or release reads the layout: a press is held on a
    /// widget, a scroll view or an open list. Also true while a field is edited or a list is
    /// open, which a layout may end. Otherwise a move or release leaves the interface as it is.
    bool PointerReadsLayout() const {
        return pressedId_ != 0 || scrollerId_ != 0 || pressedOption_ >= 0 || focusedId_ != 0 ||
               openDropdownId_ != 0;
    }

    /// A scripted click at the widget's centre, as a player would make it: it lands only when
    /// the widget is shown and not scrolled out of sight, is interactable when it is a
    /// button/field/dropdown, no dropdown list is open, and the top-most raycast target at its
    /// centre is the widget itself or one of its children. Returns whether it landed.
    bool Click(Widget& widget);
    /// Opens the dropdown with a click and clicks option `index`; whether the option was
    /// chosen.
    bool ChooseOption(Dropdown& dropdown, int index);

    /// Text typed while an input field has the focus (UTF-8).
    void TypeText(std::string_view text);
    void Backspace();
    /// Ends editing of the focused field (the Enter key).
    void Submit();
    /// Gives an input field the focus, as clicking it would; false when it cannot take it.
    bool Focus(InputField& field);
    /// Ends editing without pressing anything.
    void ClearFocus();
    /// The input field being edited, if any (the window shows the on-screen keyboard then).
    InputField* FocusedField() const;
    /// The dropdown whose list is open, if any.
    Dropdown* OpenDropdown() const;
    /// Closes the open dropdown list without choosing (the back key); false when none was open.
    bool CloseOpenDropdown();
    /// Option `index` of the open dropdown's list in screen pixels; empty when no list is open
    /// or there is no such option.
    std::optional<UiRect> OptionRect(int index) const;

    /// Lays out for this screen and appends the shown widgets in tree order (parents before
    /// children, children in order), then an open dropdown list over everything.
    void AppendDraws(std::vector<UiDraw>& out, int screenWidth, int screenHeight);

    /// The widget with this id (Widget::Id), or null once it is destroyed.
    Widget* FindById(std::uint64_t id) const;

  private:
    struct LayoutStep;

    void LayoutWidget(Widget& widget, const LayoutStep& step);
    void DrawWidget(const Widget& widget, UiDrawList& list) const;
    void DropStaleState();

    Widget* TopHit(glm::vec2 screenPoint) const;
    static Selectable* HandlerOf(Widget* hit);
    static ScrollView* ScrollerOf(Widget* hit);
    bool Lands(const Widget& widget, glm::vec2 screenPoint) const;
    void Activate(Selectable& target);
    void SetPressed(Selectable* target);
    void EndEdit();
    void CloseDropdown();
    void Choose(Dropdown& dropdown, int index);

    std::unique_ptr<Widget> root_;
    int screenWidth_;
    int screenHeight_;
    float scaleFactor_ = 1;

    // Widgets are remembered by id: game code may destroy them between two events.
    bool pointerDown_ = false;
    bool dragging_ = false;
    glm::vec2 pressPoint_{0};
    glm::vec2 lastPoint_{0};
    std::uint64_t pressedId_ = 0;
    std::uint64_t scrollerId_ = 0;
    int pressedOption_ = -1;
    std::uint64_t focusedId_ = 0;
    std::uint64_t openDropdownId_ = 0;
};

}  // namespace platform
