/*
 * Adds the ready-styled widgets that the screen builders are put together from. Each function
 * makes a child of the widget it is given, places and styles it, and returns a reference so that
 * the caller can adjust it. The larger pieces use the smaller ones: captions and titles come from
 * AddLabel, and a close button is an AddButton that may get an icon. StyleButton and AddIcon
 * compute from the button's sizeDelta when they are called, so the size has to be set first.
 */
#include "scene/hud_widgets.h"

#include <algorithm>

#include "platform/paths/game_files.h"
#include "platform/ui/image.h"

using platform::Button;
using platform::Image;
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
    l.raycastTarget = false;
    return l;
}

Label& AddGameText(Widget& parent, const std::string& name, const std::string& text, float size,
                   glm::vec4 color) {
    Label& l = AddLabel(parent, name, "", size, color);
    l.text = text;
    return l;
}

Button& AddButton(Widget& parent, const std::string& name, const std::string& captionKey,
                  glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size,
                  std::function<void()> onClick, const std::string& handler) {
    Button& b = parent.AddChild<Button>(name);
    Place(b, anchor, pivot, pos, size);
    b.color = kButtonColor;
    b.onClick = std::move(onClick);
    b.handlerName = handler;
    if (!captionKey.empty()) {
        Label& l = AddLabel(b, name + "Label", captionKey, 34);
        Stretch(l);
        // a caption keeps clear of the rounded corners, and a long one takes two lines first
        l.sizeDelta = {-24, 0};
        l.wrap = true;
    }
    StyleButton(b);
    return b;
}

void StyleButton(Button& button) {
    // The shorter side decides, so a 360 x 120 button gets a radius of 40. The radius does not
    // follow a later change of size.
    button.cornerRadius = std::min(button.sizeDelta.x, button.sizeDelta.y) / 3;
    button.pressedTint = {0.7f, 0.7f, 0.7f, 1};
}

void AddIcon(Button& button, const std::string& icon) {
    const glm::vec2 size = button.sizeDelta;
    // A 360 x 120 button is wide (360 >= 216): its icon is 55.2 across with a pad of 21.6 at the
    // left.
    const bool beside = size.x >= 1.8f * size.y;
    const float side = beside ? size.y * 0.46f : size.y * 0.42f;
    Image& image = button.AddChild<Image>(button.name + "Icon");
    image.sprite = platform::GameAssetsDir() + "/ui/icons/" + icon + ".png";
    image.raycastTarget = false;
    Label* caption = nullptr;
    for (const auto& child : button.Children()) {
        // The first Label among the children counts as the caption; without one the icon keeps its
        // own colour.
        if (auto* l = dynamic_cast<Label*>(child.get()); l && !caption) caption = l;
    }
    if (caption) image.color = caption->color;
    if (beside) {
        const float pad = size.y * 0.18f;
        Place(image, {0.0f, 0.5f}, {0.0f, 0.5f}, {pad, 0}, {side, side});
        if (caption) {
            // the caption keeps the room right of the icon
            caption->anchoredPosition.x = (pad + side) / 2;
            // The caption is stretched over the button, so a negative sizeDelta narrows it: at 360
            // x 120 it loses 76.8 + 12 and is 271.2 wide.
            caption->sizeDelta.x = -(pad + side) - 12;
        }
    } else {
        Place(image, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -size.y * 0.12f}, {side, side});
        if (caption) {
            caption->anchorMax.y = 0.5f;  // the lower half, under the icon
            caption->sizeDelta.y = size.y * 0.06f;
            caption->anchoredPosition.y = size.y * 0.04f;
            // This scales the current size (34 becomes 27.2), so a second icon would shrink the
            // caption again.
            caption->fontSize *= 0.8f;
        }
    }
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
    if (card) *card = &body;
    return screen;
}

Panel& AddScreen(UIController& ui, Widget& root, Panel*& field, const std::string& titleKey,
                 Panel** card) {
    // The card inside is called the field's name plus "Card", and the builders look it up by that
    // name.
    field = &AddScreen(root, ui.NameOf(field), titleKey, card);
    return *field;
}

Button& AddCloseButton(Panel& card, const std::string& name, const std::string& captionKey,
                       std::function<void()> onClick, const std::string& handler) {
    Button& b = AddButton(card, name, captionKey, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 60}, {360, 120},
                          std::move(onClick), handler);
    // Only this exact key brings the icon; a button captioned "BackButton" stays plain.
    if (captionKey == "Close") AddIcon(b, "close");
    return b;
}

}  // namespace hud
