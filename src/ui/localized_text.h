#pragma once

#include <string>
#include <vector>

#include "platform/localization/localization.h"
#include "platform/scene/component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"

/// Keeps every label of the canvas that carries a translation key (Label::localizationKey) in
/// the current language: when it starts, and at once on every language change. A relabel
/// also moves the label to the font list of the language's script, keeping its variant: a
/// label in variant k (its font's name ends with the digit k) takes entry k of the Korean,
/// the Japanese or the Latin list of UIController. In Arabic the text is shaped instead and
/// the font stays. Labels without a key (texts the game writes itself, such as the
/// checkpoint's message) keep their text but follow the script too, as the next text their
/// owner writes is in the new language.
class LocalizedText : public platform::Component {
  public:
    /// Set in the scene.
    platform::Canvas* canvas = nullptr;

    /// Relabels every keyed label of the canvas.
    void Localize();
    /// One label: its font for the current language, then its text.
    static void Localize(platform::Label& label);
    /// 0 picks the Korean list, 1 the Japanese one, anything else the Latin one.
    static void ChangeFont(platform::Label& label, int selection);

    void Start() override;
    void OnDestroy() override;

  private:
    platform::Localization::SubscriptionId subscription_ = 0;
};

/// Shapes a plain label's Arabic text for drawing, keeping the text it had before.
class ChangeFontScript : public platform::Component {
  public:
    platform::Label* label = nullptr;

    void UseForArabicLetters();
    /// The text as it was before shaping.
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};
