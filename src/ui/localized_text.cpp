#include "ui/localized_text.h"

#include "platform/localization/arabic_shaping.h"
#include "ui/ui_controller.h"

namespace {

constexpr int kFontVariants = 6;

template <class F>
void ForEachLabel(platform::Widget& widget, const F& f) {
    if (auto* label = dynamic_cast<platform::Label*>(&widget)) f(*label);
    for (const auto& child : widget.Children()) ForEachLabel(*child, f);
}

// The font list of a language's script: 0 Korean, 1 Japanese, 2 Latin.
int SelectionFor(const std::string& language) {
    return language == "Korean" ? 0 : language == "Japanese" ? 1 : 2;
}

}  // namespace

void LocalizedText::Start() {
    Localize();
    subscription_ = platform::Localization::Subscribe([this](const std::string&) { Localize(); });
}

void LocalizedText::OnDestroy() {
    platform::Localization::Unsubscribe(subscription_);
    subscription_ = 0;
}

void LocalizedText::Localize() {
    if (!canvas) return;
    const std::string& language = platform::Localization::CurrentLanguage();
    ForEachLabel(canvas->Root(), [&language](platform::Label& label) {
        if (!label.localizationKey.empty())
            Localize(label);
        else if (language != "Arabic")
            // texts the game writes itself change with their owner, but their script now
            ChangeFont(label, SelectionFor(language));
    });
}

void LocalizedText::Localize(platform::Label& label) {
    const std::string& language = platform::Localization::CurrentLanguage();
    const std::string text = platform::Localization::Translate(label.localizationKey);
    if (language == "Arabic") {
        label.text =
            platform::ShapeArabic(text, {.diacritics = false, .easternArabicDigits = false});
        return;
    }
    ChangeFont(label, SelectionFor(language));
    label.text = text;
}

void LocalizedText::ChangeFont(platform::Label& label, int selection) {
    const UIController* ui = UIController::Instance;
    if (!ui) return;
    const std::vector<std::string>& list = selection == 0   ? ui->KRAssets
                                           : selection == 1 ? ui->JPAssets
                                                            : ui->MontAssets;
    // Each test sees the font as the step before left it; with the naming rule a label keeps
    // its variant number and only changes script.
    for (int k = 0; k < kFontVariants; ++k) {
        const std::string& font = label.font;
        if (!font.empty() && font.back() == char('0' + k) && size_t(k) < list.size())
            label.font = list[size_t(k)];
    }
}

void ChangeFontScript::UseForArabicLetters() {
    if (!label) return;
    text_ = label->text;
    label->text = platform::ShapeArabic(text_, {.diacritics = false, .easternArabicDigits = false});
}
