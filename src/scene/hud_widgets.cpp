/*
 * Small building blocks for the HUD that create a widget under a parent, give it the common look
 * and return a reference for the caller to adjust. The larger ones rest on the smaller: screens
 * and buttons get their captions from AddLabel, and close buttons come from AddButton. The parent
 * holds the new widget, so callers keep plain references or pointers.
 */
#include "scene/hud_widgets.h"

using platform::Button;
using platform::Label;
using platform::Panel;
using platform::Widget;

namespace hud {

Label& AddLabel(Widget& parent, const std::string& name, const std::string& key, float size,
                glm::vec4 color) {
    Label& l = parent.AddChild<Label>(name);
    l.localizationKey = key;  // its text comes when LocalizedText starts
    l.fontSize = size;
    l.color = color;
    l.outlineColor = kShadow;
    // Labels often lie on buttons, and one that took touches would keep them from the button.
    l.raycastTarget = false;
    return l;
}

// For numbers and signs that need no translation: the key stays empty and the text is set
// directly.
Label& AddGameText(Widget& parent, const std::string& name, const std::string& text, float size,
                   glm::vec4 color) {
    Label& l = AddLabel(parent, name, "", size, color);
    l.text = text;
    return l;
}

// The offset runs from the anchor to the pivot. An empty caption key makes no label, which leaves
// room for an icon or a mark.
Button& AddButton(Widget& parent, const std::string& name, const std::string& captionKey,
                  glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size,
                  std::function<void()> onClick, const std::string& handler) {
    Button& b = parent.AddChild<Button>(name);
    Place(b, anchor, pivot, pos, size);
    b.color = kButtonColor;
    b.cornerRadius = 28;
    b.onClick = std::move(onClick);
    b.handlerName = handler;
    if (!captionKey.empty()) {
        Label& l = AddLabel(b, name + "Label", captionKey, 34);
        Stretch(l);
        // a caption keeps clear of the rounded corners, and a long one takes two lines first
        l.sizeDelta = {-24, 0};
        l.wrap = true;
    }
    return b;
}

Panel& AddScreen(Widget& parent, const std::string& name, const std::string& titleKey,
                 Panel** card) {
    Panel& screen = parent.AddChild<Panel>(name);
    Stretch(screen);
    screen.color = kDim;
    Panel& body = screen.AddChild<Panel>(name + "Card");
    Place(body, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 1100});
    body.color = kCardColor;
    body.cornerRadius = 48;
    Label& t = AddLabel(body, name + "Title", titleKey, 64);
    Place(t, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -60}, {800, 90});
    screen.SetActive(false);
    // The card is optional: pass null when the size and content set here are enough.
    if (card) *card = &body;
    return screen;
}

Panel& AddScreen(UIController& ui, Widget& root, Panel*& field, const std::string& titleKey,
                 Panel** card) {
    // The name is looked up before the field receives the new screen.
    field = &AddScreen(root, ui.NameOf(field), titleKey, card);
    return *field;
}

Button& AddCloseButton(Panel& card, const std::string& name, const std::string& captionKey,
                       std::function<void()> onClick, const std::string& handler) {
    return AddButton(card, name, captionKey, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 60}, {360, 120},
                     std::move(onClick), handler);
}

}  // namespace hud
