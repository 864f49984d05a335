#pragma once

#include <functional>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "ui/ui_controller.h"

/// The building blocks of the interface, in reference pixels (1080 x 1920, portrait).
namespace hud {

// The interface's colours.
inline constexpr glm::vec4 kBarColor{0.0f, 0.0f, 0.0f, 0.22f};
inline constexpr glm::vec4 kButtonColor{1.0f, 1.0f, 1.0f, 0.16f};
inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kSoftWhite{1.0f, 1.0f, 1.0f, 0.8f};
inline constexpr glm::vec4 kShadow{0.0f, 0.0f, 0.0f, 0.35f};
inline constexpr glm::vec4 kDim{0.02f, 0.03f, 0.08f, 0.72f};
inline constexpr glm::vec4 kCardColor{0.13f, 0.16f, 0.28f, 0.97f};
inline constexpr glm::vec4 kCancelColor{0.91f, 0.28f, 0.33f, 0.92f};
inline constexpr glm::vec4 kGoColor{0.25f, 0.62f, 0.42f, 1.0f};

using platform::Place;
using platform::Stretch;

/// Makes a widget for one of the controller's fields, named after the field.
template <class T>
T& Add(UIController& ui, platform::Widget& parent, T*& field) {
    field = &parent.AddChild<T>(ui.NameOf(field));
    return *field;
}

/// A label showing the translation of `key`, which LocalizedText writes when it starts and
/// after every language change; an empty key leaves the text to the game.
platform::Label& AddLabel(platform::Widget& parent, const std::string& name, const std::string& key,
                          float size, glm::vec4 color = kWhite);

/// A label whose text the game writes itself (numbers, marks); no translation key.
platform::Label& AddGameText(platform::Widget& parent, const std::string& name,
                             const std::string& text, float size, glm::vec4 color = kWhite);

/// A rounded button with the translation of `captionKey` filling it (no caption when empty).
platform::Button& AddButton(platform::Widget& parent, const std::string& name,
                            const std::string& captionKey, glm::vec2 anchor, glm::vec2 pivot,
                            glm::vec2 pos, glm::vec2 size, std::function<void()> onClick,
                            const std::string& handler);

/// The one look every button of the interface shares: rounded to a third of its height (a
/// pill for the small ones), darker while held. Buttons with a colour of their own keep it.
void StyleButton(platform::Button& button);

/// Puts one of our icons (assets/ui/icons/NAME.png) on a button, after its other children so
/// that theirs keep their places: beside the caption on a wide button, above it on a narrow one.
void AddIcon(platform::Button& button, const std::string& icon);

/// A screen over the game: a dimmed full-screen panel with a titled card in the middle.
platform::Panel& AddScreen(UIController& ui, platform::Widget& root, platform::Panel*& field,
                           const std::string& titleKey, platform::Panel** card = nullptr);
/// The same for a panel that is not one of the controller's fields.
platform::Panel& AddScreen(platform::Widget& parent, const std::string& name,
                           const std::string& titleKey, platform::Panel** card = nullptr);

/// A close button at the bottom of a screen's card.
platform::Button& AddCloseButton(platform::Panel& card, const std::string& name,
                                 const std::string& captionKey, std::function<void()> onClick,
                                 const std::string& handler);

}  // namespace hud
