// The pointer, scripted clicks, focus and typed text of Canvas.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/log/callback_guard.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"

namespace platform {
namespace {

// Depth first, and the starting widget itself is not compared, which is why FindById tests the
// root separately.
Widget* FindIn(const Widget& widget, std::uint64_t id) {
    for (const auto& child : widget.Children()) {
        if (child->Id() == id) return child.get();
        if (Widget* found = FindIn(*child, id)) return found;
    }
    return nullptr;
}

// Later widgets are drawn over earlier ones, so the last hit in tree order is the top one.
void HitWalk(Widget& widget, glm::vec2 point, Widget*& top) {
    // An inactive widget takes its whole subtree out of hit testing, whereas one that is merely no
    // raycast target still has its children tested.
    if (!widget.ActiveSelf()) return;
    if (widget.raycastTarget && widget.VisiblyContains(point)) top = &widget;
    for (const auto& child : widget.Children()) HitWalk(*child, point, top);
}

glm::vec2 Centre(const UiRect& r) {
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// Callbacks may destroy the widget that holds them, so they are copied before being called.
// They run inside the engine's boundary: a handler that throws is logged, the pointer goes on.
template <class F, class... Args>
void Notify(const F& callback, Args&&... args) {
    if (!callback) return;
    F copy = callback;
    RunGuarded("a widget's handler", [&] { copy(std::forward<Args>(args)...); });
}

}  // namespace

Widget* Canvas::FindById(std::uint64_t id) const {
    // Zero stands for "none" in the stored ids, so looking up an unset focus, press or dropdown
    // gives null.
    if (id == 0) return nullptr;
    if (root_->Id() == id) return root_.get();
    return FindIn(*root_, id);
}

Widget* Canvas::TopHit(glm::vec2 screenPoint) const {
    Widget* top = nullptr;
    HitWalk(*root_, screenPoint, top);
    return top;
}

// The nearest Selectable at or above the hit, so a press on a picture inside a button goes to the
// button. One that is not interactable is returned too; callers check Usable() themselves.
Selectable* Canvas::HandlerOf(Widget* hit) {
    for (Widget* w = hit; w; w = w->Parent()) {
        if (auto* selectable = dynamic_cast<Selectable*>(w)) return selectable;
    }
    return nullptr;
}

ScrollView* Canvas::ScrollerOf(Widget* hit) {
    for (Widget* w = hit; w; w = w->Parent()) {
        if (auto* scroller = dynamic_cast<ScrollView*>(w)) return scroller;
    }
    return nullptr;
}

// The canvas keeps ids rather than pointers between events: a widget that has left the tree is
// then simply not found.
InputField* Canvas::FocusedField() const {
    return dynamic_cast<InputField*>(FindById(focusedId_));
}

Dropdown* Canvas::OpenDropdown() const {
    return dynamic_cast<Dropdown*>(FindById(openDropdownId_));
}

void Canvas::SetPressed(Selectable* target) {
    // The old flag is cleared before the new one is set, so pressing the same widget again leaves
    // it pressed.
    if (auto* old = dynamic_cast<Selectable*>(FindById(pressedId_))) old->pressed_ = false;
    pressedId_ = target ? target->Id() : 0;
    if (target) target->pressed_ = true;
}

void Canvas::PointerDown(glm::vec2 screenPoint) {
    if (pointerDown_) CancelPointer();
    pointerDown_ = true;
    pressPoint_ = lastPoint_ = screenPoint;
    const float height = static_cast<float>(std::max(1, screenHeight_));
    if (Dropdown* open = OpenDropdown()) {
        // The open list covers the whole screen: a press outside it only closes it.
        pressedOption_ = open->OptionAt(screenPoint, height);
        // The press is spent here: with no pressed widget and pressedOption_ at -1, its release
        // clicks nothing.
        if (pressedOption_ < 0) CloseDropdown();
        return;
    }
    Widget* hit = TopHit(screenPoint);
    Selectable* handler = HandlerOf(hit);
    const std::uint64_t handlerId = handler ? handler->Id() : 0;
    ScrollView* scroller = ScrollerOf(hit);
    scrollerId_ = scroller ? scroller->Id() : 0;
    // Pressing the field that already has the focus keeps the edit going; a press on anything
    // else, or on nothing, ends it.
    if (focusedId_ != 0 && focusedId_ != handlerId) {
        EndEdit();  // game code runs here and may change the tree
        // The pointer found before EndEdit may be dangling by now, so the widget is looked up
        // again by id and may turn out null.
        handler = dynamic_cast<Selectable*>(FindById(handlerId));
    }
    if (handler && handler->Usable()) {
        SetPressed(handler);
        Notify(onPress, *handler);
    }
}

void Canvas::PointerMove(glm::vec2 screenPoint) {
    const glm::vec2 previous = lastPoint_;
    lastPoint_ = screenPoint;
    if (!pointerDown_ || pressedOption_ >= 0) return;
    // Distance is measured from the press point, so slow movement adds up: with a threshold of 10,
    // steps of 4 pixels start the drag on the third move, at 12.
    if (!dragging_ && scrollerId_ != 0 &&
        glm::distance(screenPoint, pressPoint_) >= dragThreshold) {
        // From here on the press scrolls; it no longer clicks what it started on. Like the
        // phone toolkits, the content follows the pointer from this point, without a jump.
        dragging_ = true;
        SetPressed(nullptr);
        return;
    }
    if (dragging_) {
        auto* scroller = dynamic_cast<ScrollView*>(FindById(scrollerId_));
        const float pixels = scroller ? std::fabs(scroller->Laid().pixelScale.y) : 0;
        if (scroller && scroller->Shown() && pixels > 0) {
            // Screen pixels become reference pixels: moving up 30 pixels at a scale of 2 adds 15
            // to the offset. The check above keeps a zero scale from dividing.
            scroller->ScrollBy((screenPoint.y - previous.y) / pixels);
        }
        return;
    }
    if (auto* pressed = dynamic_cast<Selectable*>(FindById(pressedId_))) {
        // Sliding off the widget clears its pressed look but keeps pressedId_, so sliding back on
        // restores it.
        pressed->pressed_ = HandlerOf(TopHit(screenPoint)) == pressed;
    }
}

void Canvas::PointerUp(glm::vec2 screenPoint) {
    if (!pointerDown_) return;
    // The release point counts as a last move, so a swipe reported without moves in between still
    // becomes a drag instead of a click. This must come before pointerDown_ is cleared, or
    // PointerMove would return early.
    PointerMove(screenPoint);
    pointerDown_ = false;
    if (pressedOption_ >= 0) {
        const int option = pressedOption_;
        pressedOption_ = -1;
        Dropdown* open = OpenDropdown();
        const float height = static_cast<float>(std::max(1, screenHeight_));
        // Press and release must be on the same option; otherwise the list stays open with nothing
        // chosen.
        if (open && open->OptionAt(screenPoint, height) == option) Choose(*open, option);
        return;
    }
    const bool dragged = dragging_;
    dragging_ = false;
    scrollerId_ = 0;
    auto* pressed = dynamic_cast<Selectable*>(FindById(pressedId_));
    // All press state is reset before Activate runs game code, which may itself drive the pointer.
    // The widget was looked up first because this call clears pressedId_.
    SetPressed(nullptr);
    if (dragged || !pressed || !pressed->Usable()) return;
    if (HandlerOf(TopHit(screenPoint)) == pressed) Activate(*pressed);
}

bool Canvas::Scroll(glm::vec2 screenPoint, float notches) {
    // A NaN or infinite wheel value is refused before it can reach the scroll offset.
    if (OpenDropdown() || !std::isfinite(notches)) return false;
    ScrollView* scroller = ScrollerOf(TopHit(screenPoint));
    if (!scroller || !scroller->Shown()) return false;
    // With a wheelStep of 60, 2 notches take 120 off the offset, back towards the top.
    scroller->ScrollBy(-notches * wheelStep);
    return true;
}

// Drops the press without calling any handler; the focus and an open list are left as they are.
void Canvas::CancelPointer() {
    SetPressed(nullptr);
    pointerDown_ = false;
    dragging_ = false;
    scrollerId_ = 0;
    pressedOption_ = -1;
}

bool Canvas::IsPointerOverRaycastTarget(glm::vec2 screenPoint) const {
    return OpenDropdown() != nullptr || TopHit(screenPoint) != nullptr;
}

void Canvas::Activate(Selectable& target) {
    if (auto* button = dynamic_cast<Button*>(&target)) {
        Notify(button->onClick);
    } else if (auto* field = dynamic_cast<InputField*>(&target)) {
        Focus(*field);
    } else if (auto* dropdown = dynamic_cast<Dropdown*>(&target)) {
        // A dropdown without options never opens, so no empty list can cover the screen.
        if (dropdown->options.empty()) return;
        dropdown->open_ = true;
        openDropdownId_ = dropdown->Id();
    }
}

bool Canvas::Lands(const Widget& widget, glm::vec2 screenPoint) const {
    if (OpenDropdown() || !widget.Shown() || widget.Clipped()) return false;
    const auto* selectable = dynamic_cast<const Selectable*>(&widget);
    if (selectable && !selectable->interactable) return false;
    Widget* hit = TopHit(screenPoint);
    if (!hit || !widget.Contains(*hit)) return false;
    // For a selectable the hit must also resolve to it: another button nested at that point would
    // take the press instead.
    return !selectable || HandlerOf(hit) == selectable;
}

bool Canvas::Click(Widget& widget) {
    const std::uint64_t id = widget.Id();
    // Scripts often change the tree just before clicking: lay out what they built.
    Layout(screenWidth_, screenHeight_);
    Widget* target = FindById(id);
    if (!target) {
        Log::Warning("UI click on '" + widget.name + "', which is not on this canvas");
        return false;
    }
    // A press still held by the player is dropped, so the scripted one starts from a clean state.
    CancelPointer();
    const glm::vec2 centre = Centre(target->ScreenRect());
    if (!Lands(*target, centre)) return false;
    PointerDown(centre);
    PointerUp(centre);
    // True means the press and release were sent, not that a handler ran or succeeded.
    return true;
}

bool Canvas::ChooseOption(Dropdown& dropdown, int index) {
    const std::uint64_t id = dropdown.Id();
    // This first click opens the list. It fails if any list is already open, since Lands refuses
    // then.
    if (!Click(dropdown)) return false;
    const std::optional<UiRect> option = OptionRect(index);
    if (!option || !OpenDropdown() || OpenDropdown()->Id() != id) {
        CloseDropdown();
        return false;
    }
    const glm::vec2 centre = Centre(*option);
    PointerDown(centre);
    PointerUp(centre);
    const auto* after = dynamic_cast<Dropdown*>(FindById(id));
    // Judged after onValueChanged has run: an option that was already chosen gives true, while a
    // handler that sets another value or removes the dropdown gives false.
    return after && after->value == index;
}

std::optional<UiRect> Canvas::OptionRect(int index) const {
    const Dropdown* open = OpenDropdown();
    if (!open || index < 0 || index >= static_cast<int>(open->options.size())) return {};
    return open->OptionRect(index, static_cast<float>(std::max(1, screenHeight_)));
}

void Canvas::CloseDropdown() {
    if (Dropdown* open = OpenDropdown()) open->open_ = false;
    openDropdownId_ = 0;
}

bool Canvas::CloseOpenDropdown() {
    if (!OpenDropdown()) return false;
    // If the pointer is still held on an option, its release then chooses nothing.
    pressedOption_ = -1;
    CloseDropdown();
    return true;
}

void Canvas::Choose(Dropdown& dropdown, int index) {
    CloseDropdown();
    if (dropdown.value == index) return;
    // The value is stored before the handler runs, so the handler reads the new one. The dropdown
    // is not touched afterwards, as the handler may destroy it.
    dropdown.value = index;
    Notify(dropdown.onValueChanged, index);
}

bool Canvas::Focus(InputField& field) {
    const std::uint64_t id = field.Id();
    if (!field.Usable() || !FindById(id)) return false;
    if (focusedId_ == id) return true;
    // The old edit ends before this field is marked, and the field is then looked up and checked
    // again.
    EndEdit();  // the other field's handler may change the tree
    auto* target = dynamic_cast<InputField*>(FindById(id));
    if (!target || !target->Usable()) return false;
    target->focused_ = true;
    focusedId_ = id;
    return true;
}

void Canvas::ClearFocus() {
    EndEdit();
}

void Canvas::EndEdit() {
    InputField* field = FocusedField();
    // Cleared before onEndEdit runs, so a handler that ends the edit again finds no field and is
    // not called twice.
    focusedId_ = 0;
    if (!field) return;
    field->focused_ = false;
    if (field->onEndEdit) Notify(field->onEndEdit, std::string(field->text));
}

void Canvas::TypeText(std::string_view text) {
    InputField* field = FocusedField();
    // No callback when Insert changed nothing, for instance when the character limit is already
    // reached.
    if (!field || !field->Usable() || !field->Insert(text)) return;
    if (field->onValueChanged) Notify(field->onValueChanged, std::string(field->text));
}

void Canvas::Backspace() {
    InputField* field = FocusedField();
    if (!field || !field->Usable() || !field->Erase()) return;
    if (field->onValueChanged) Notify(field->onValueChanged, std::string(field->text));
}

void Canvas::Submit() {
    // Submitting gives up the focus too, so later typing is ignored until a field is focused
    // again.
    EndEdit();
}

}  // namespace platform
