// The interface language: where the start language comes from, the relabelling and the font
// switch, and the two score labels the game rebuilds at a language choice.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/localization/localization.h"
#include "support/settings_fixture.h"
#include "ui/languages.h"
#include "ui/localized_text.h"

namespace {

using platform::Label;
using platform::Localization;

// The row with Mexico's Spanish shows that the country part does not matter, only the language
// part does. A language outside the six, the plain C locale and an empty locale all end in
// English.
TEST(LanguageForLocale, TheSixLanguagesAndEnglishForAnyOther) {
    const std::pair<const char*, const char*> cases[] = {
        {"tr_TR.UTF-8", "Turkish"},    {"ko_KR.UTF-8", "Korean"},
        {"ja_JP.UTF-8", "Japanese"},   {"es_MX", "Spanish"},
        {"pt_BR.UTF-8", "Portuguese"}, {"en_GB", "English"},
        {"de_DE.UTF-8", "English"},    {"fr", "English"},
        {"C.UTF-8", "English"},        {"", "English"},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(LanguageForLocale(locale), language) << locale;
}

// Holds off building the scene until the test has chosen a desktop locale, a stored language and
// other preferences. A test calls StartWith before it touches ui(), settings() or prefs(), and may
// call it again for a second start on a new store.
class LanguageTest : public SettingsFixture {
  protected:
    // Left empty on purpose: a scene built here would already have picked its start language
    // before the test could set the locale.
    void SetUp() override {}
    /// Builds the scene on a store holding `language` (unless empty) for a desktop in `locale`.
    void StartWith(const std::string& locale, const std::string& language = "") {
        // Has to come before Build, since the start language is settled by the time StartWith
        // returns.
        systemLocale = locale;
        auto store = std::make_unique<platform::PreferenceStore>(":memory:");
        store->SetString("ActiveCubesList", "");
        if (!language.empty()) store->SetString("Language", language);
        // Written last, so an entry in texts replaces a value stored above under the same key.
        for (const auto& [key, value] : texts) store->SetString(key, value);
        Build(std::move(store));
        Frames(1);
    }
    // Relies on the naming rule that a button's caption is called after the button with "Label"
    // added. The result of Find is dereferenced unchecked, so the button passed in must have such
    // a caption.
    Label& Caption(platform::Widget* button) const {
        return *button->Find<Label>(button->name + "Label");
    }
    // Further stored preferences as key and value, read by the next StartWith, so fill it before
    // that call. Scores go in here too, because they are stored as text.
    std::vector<std::pair<std::string, std::string>> texts;
};

// English is only a fallback here, not a choice. Because nothing is stored, the next start looks
// at the desktop's locale again.
TEST_F(LanguageTest, AGermanDesktopStartsInEnglishAndStoresNothing) {
    StartWith("de_DE.UTF-8");
    EXPECT_EQ(Localization::CurrentLanguage(), "English");
    EXPECT_EQ(GameController::InterfaceLanguage(), "English");
    EXPECT_FALSE(prefs().HasKey("Language"));
    EXPECT_EQ(Caption(ui().settingsCloseButton).text, "Close");
}

// Two starts in one test: a valid stored language beats a Korean desktop, then an unknown one
// beats a Turkish desktop.
TEST_F(LanguageTest, TheStoredChoiceWinsOverTheDesktopAndIsTakenAsItIs) {
    StartWith("ko_KR.UTF-8", "Spanish");
    EXPECT_EQ(Localization::CurrentLanguage(), "Spanish");
    EXPECT_EQ(Caption(ui().settingsCloseButton).text, "Cerrar");

    // Empties the log, so that the warning found below can only come from the second start.
    platform::Log::TakeRecent();
    StartWith("tr_TR.UTF-8", "Elvish");
    // The unknown name stays the current language and stays in the store. Only the texts fall
    // back, so the setting is neither corrected nor erased.
    EXPECT_EQ(Localization::CurrentLanguage(), "Elvish");
    EXPECT_EQ(Caption(ui().settingsCloseButton).text, "Close") << "texts fall back to English";
    EXPECT_THAT(platform::Log::TakeRecent(),
                testing::Contains(testing::HasSubstr("Stored Language \"Elvish\"")));
    EXPECT_EQ(prefs().GetString("Language", ""), "Elvish");
}

// A font's place in its script's list is its variant, and a language change keeps that place while
// swapping the list: KRAssets[1] becomes MontAssets[1], then JPAssets[1].
TEST_F(LanguageTest, KoreanLabelsTakeTheKoreanVariantsAndEnglishGivesTheLatinOnesBack) {
    StartWith("ko_KR.UTF-8");
    EXPECT_EQ(Localization::CurrentLanguage(), "Korean");
    // The reference can be held across the language choices below because labels are changed in
    // place, not made anew.
    Label& close = Caption(ui().settingsCloseButton);
    EXPECT_EQ(close.text, "닫기");
    EXPECT_EQ(close.font, ui().KRAssets[1]);
    EXPECT_EQ(close.DrawnFont().face, platform::FontFace::Korean);
    Label& regular = *ui().settingsScreen->Find<Label>("frameRateRowLabel");
    // Puts a second label on variant 0 by hand, so the switch is checked for two variants and not
    // just for the one the close button uses.
    regular.font = ui().KRAssets[0];

    // The number is the row in the language list: 0 English, 1 Turkish, 2 Spanish, 3 Portuguese, 4
    // Korean, 5 Japanese.
    settings().OnSelectLanguage(0);
    EXPECT_EQ(close.text, "Close");
    EXPECT_EQ(close.font, ui().MontAssets[1]) << "the same variant, in Latin script";
    EXPECT_EQ(regular.font, ui().MontAssets[0]);
    EXPECT_EQ(close.DrawnFont().face, platform::FontFace::Latin);
    settings().OnSelectLanguage(5);
    EXPECT_EQ(close.font, ui().JPAssets[1]);
    EXPECT_EQ(close.text, "閉じる");

    // the list's own names keep their script whatever the language
    Label& korean = Caption(ui().FindWidget(LanguageButton(4)));
    EXPECT_EQ(korean.text, "한국어");
    EXPECT_EQ(korean.DrawnFont().face, platform::FontFace::Korean);
    settings().OnSelectLanguage(1);
    EXPECT_EQ(korean.DrawnFont().face, platform::FontFace::Korean);
    EXPECT_EQ(Caption(ui().FindWidget(LanguageButton(5))).DrawnFont().face,
              platform::FontFace::Japanese);
}

// The variant is read from the digit that ends the font's name. With no digit, or one past the end
// of the list, there is nothing to map to and the font stays.
TEST_F(LanguageTest, TheFontSwitchKeepsFontsWithoutAVariantNumberOrBeyondTheLists) {
    StartWith("en_US.UTF-8");
    // This label is not part of the scene. The scene is still needed, because the font lists come
    // from its UI.
    Label label;
    label.font = "Handwriting";
    LocalizedText::ChangeFont(label, 0);
    EXPECT_EQ(label.font, "Handwriting");
    label.font = "NotoSans-Black5";  // no sixth variant in these lists
    LocalizedText::ChangeFont(label, 1);
    EXPECT_EQ(label.font, "NotoSans-Black5");
    label.font = ui().JPAssets[0];
    LocalizedText::ChangeFont(label, 7);  // any other selection is Latin
    EXPECT_EQ(label.font, ui().MontAssets[0]);
}

TEST_F(LanguageTest, ArabicIsShapedAndKeepsTheFont) {
    StartWith("en_US.UTF-8");
    ASSERT_TRUE(Localization::LoadTablesFromText(
        R"({"texts": {"Peace": {"English": "Peace", "Arabic": "سلام"}}})", "test"));
    Label label;
    label.localizationKey = "Peace";
    label.font = ui().MontAssets[1];
    // Arabic is not in the settings' list, so it is set directly and the label is localized by
    // hand.
    Localization::SetCurrentLanguage("Arabic");
    LocalizedText::Localize(label);
    // Four letters become three glyphs in drawing order, left to right: the final meem standing
    // alone, lam and alef joined into one sign, and the opening form of seen.
    EXPECT_EQ(label.text, "\uFEE1\uFEFC\uFEB3");
    EXPECT_EQ(label.font, ui().MontAssets[1]);

    ChangeFontScript script;
    Label plain;
    plain.text = "باب";
    script.label = &plain;
    script.UseForArabicLetters();
    // The script keeps the letters as they were written while the label receives the shaped ones,
    // so the original text is not lost to the shaping.
    EXPECT_EQ(script.Text(), "باب");
    // Again reversed for drawing: the last beh in its isolated form, alef in its final form, the
    // first beh in its initial form.
    EXPECT_EQ(plain.text, "\uFE8F\uFE8E\uFE91");
}

// The score is stored as plain digits and grouped in threes with dots when shown. A language
// choice replaces the prefix and leaves the grouping as it is.
TEST_F(LanguageTest, ATurkishChoiceRebuildsTheBestScoreWithItsPrefix) {
    texts = {{"PlayerBestScore", "1234567"}};
    StartWith("en_US.UTF-8");
    ASSERT_TRUE(ui().playerBestScoreUIText->Shown());
    EXPECT_EQ(ui().playerBestScoreUIText->text, "Best: 1.234.567");
    settings().OnSelectLanguage(1);
    EXPECT_EQ(ui().playerBestScoreUIText->text, "Rekor: 1.234.567");
    settings().OnSelectLanguage(2);
    EXPECT_EQ(ui().playerBestScoreUIText->text, "Mejor: 1.234.567") << "the at-start prefix";
}

TEST_F(LanguageTest, TheTargetLabelIsRebuiltOnlyWhileItIsShown) {
    texts = {{"PlayerAltModTargetScore", "2500"}};
    StartWith("en_US.UTF-8");
    // A marker that differs from the stored 2500: if the hidden label were rebuilt, the 1000 would
    // be gone.
    ui().targetScoreText->text = "Target: 1000";
    settings().OnSelectLanguage(1);
    EXPECT_EQ(ui().targetScoreText->text, "Target: 1000") << "hidden with the alternate HUD";

    ui().ChangeTopUI(true);
    ASSERT_TRUE(ui().targetScoreText->Shown());
    settings().OnSelectLanguage(2);
    EXPECT_EQ(ui().targetScoreText->text, "Objetivo: 2500") << "plain digits, no grouping";
    // Spanish and Portuguese share this word, so the text stays the same here and changes again
    // with Korean.
    settings().OnSelectLanguage(3);
    EXPECT_EQ(ui().targetScoreText->text, "Objetivo: 2500");
    settings().OnSelectLanguage(4);
    EXPECT_EQ(ui().targetScoreText->text, "대상: 2500");
}

// A stored score that does not parse is not fatal: the label takes the scene's target of 1000 and
// the log names the key.
TEST_F(LanguageTest, ADamagedStoredScoreShowsZeroWithALogLine) {
    texts = {{"PlayerAltModTargetScore", "lots"}};
    StartWith("en_US.UTF-8");
    ui().ChangeTopUI(true);
    // Drops what the start and the switch of the top bar logged, so that the line below belongs to
    // the language choice.
    platform::Log::TakeRecent();
    settings().OnSelectLanguage(0);
    EXPECT_EQ(ui().targetScoreText->text, "Target: 1000") << "the scene's target instead";
    EXPECT_THAT(platform::Log::TakeRecent(),
                testing::Contains(testing::HasSubstr("PlayerAltModTargetScore is not a number")));
}

}  // namespace
