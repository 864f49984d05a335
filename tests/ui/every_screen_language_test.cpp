// Every screen in every language: each text a player can see is translated, drawn in its
// language's script, and fits its box as the renderer lays it out (measured with the real
// fonts). The screens are opened through the game where it writes texts of its own.

#include <functional>
#include <map>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/number_format.h"
#include "flow/rescue.h"
#include "online/flag_decider.h"
#include "platform/localization/localization.h"
#include "platform/render/text_measure.h"
#include "platform/review/desktop_review.h"
#include "support/settings_fixture.h"
#include "ui/languages.h"

namespace {

using platform::FontFace;
using platform::Label;
using platform::Localization;
using platform::Widget;

// Text may shrink to fit, but not so far that it stops reading as the same interface.
constexpr float kSmallestShare = 0.6f;

// The labels whose text the game writes itself, from tables of its own or from numbers.
const std::set<std::string> kGameWritten = {
    "playerBestScoreUIText", "targetScoreText", "checkpointMsgText", "newCubeNumberText",
    "firstCubeNumberText", "secondCubeNumberText", "winScreenTargetScoreTxt", "nickNameText",
    "settingsNickNameText",
    // the flag list's country names, in English whatever the language
    "FlagText"};

// Letters in any script; digits, punctuation and marks such as "×" are not.
bool HasLetters(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (std::isalpha(b)) return true;
            ++i;
            continue;
        }
        const size_t n = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
        char32_t c = b & (0x7F >> n);
        for (size_t k = 1; k < n && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += n;
        if (c != 0xD7 && c != 0xF7 && (c >= 0xC0 && c <= 0x24F)) return true;  // Latin
        if (c >= 0x370 && !(c >= 0x2000 && c <= 0x2BFF)) return true;          // other scripts
    }
    return false;
}

FontFace ScriptOf(const std::string& language) {
    if (language == "Korean") return FontFace::Korean;
    if (language == "Japanese") return FontFace::Japanese;
    return FontFace::Latin;
}

class EveryScreenInEveryLanguage : public SettingsFixture {
  protected:
    static void SetUpTestSuite() { measure_ = new platform::TextMeasure; }
    static void TearDownTestSuite() {
        delete measure_;
        measure_ = nullptr;
    }

    void SetUp() override {
        auto store = std::make_unique<platform::PreferenceStore>(":memory:");
        store->SetString("ActiveCubesList", "");
        // the longest numbers the labels are likely to meet
        store->SetString("PlayerBestScore", "9876543210");
        store->SetString("PlayerAltModTargetScore", "25000");
        store->SetInt("ColorCubeCount", 0);  // the video marks show
        store->SetInt("BombCubeCount", 0);
        Build(std::move(store));
        // the window's size: text is smallest there, where hinting widens it most
        scene->screen.width = 540;
        scene->screen.height = 960;
        Frames(1);
    }

    // Looks at every shown label after `open` and reports what is wrong with each.
    void Check(const std::string& screen, const std::function<void()>& open) {
        open();
        Frames(1);
        canvas().Layout(scene->screen.width, scene->screen.height);
        CheckShown(canvas().Root(), screen);
    }

    void CheckShown(const Widget& w, const std::string& screen) {
        if (!w.Shown()) return;
        if (const auto* label = dynamic_cast<const Label*>(&w)) CheckLabel(*label, screen);
        for (const auto& child : w.Children()) CheckShown(*child, screen);
    }

    void CheckLabel(const Label& label, const std::string& screen) {
        const std::string where =
            language_ + ", " + screen + ": " + label.name + " \"" + label.text + "\"";
        if (!label.localizationKey.empty()) {
            seen_.insert(&label);
            EXPECT_TRUE(Localization::HasText(label.localizationKey, language_))
                << where << ": no text for its key " << label.localizationKey;
            EXPECT_EQ(label.text, Localization::Translate(label.localizationKey, language_))
                << where << ": not relabelled";
        } else if (HasLetters(label.text)) {
            EXPECT_TRUE(kGameWritten.count(label.name))
                << where << ": a text with no translation key";
        }
        if (label.text.empty()) {
            EXPECT_FALSE(kGameWritten.count(label.name)) << where << ": the game wrote nothing";
            return;
        }
        if (HasLetters(label.text) && label.font.find_last_of("012345") == label.font.size() - 1) {
            EXPECT_EQ(label.DrawnFont().face, ScriptOf(language_)) << where << ": wrong script";
        }
        const platform::TextFit fit = measure_->Fit(label.TextDraw());
        EXPECT_TRUE(fit.fits) << where << ": " << fit.size.x << " x " << fit.size.y
                              << " px does not fit its " << label.TextDraw().rect.w << " x "
                              << label.TextDraw().rect.h << " px box";
        EXPECT_GE(fit.pixelSize, kSmallestShare * fit.requestedPixelSize)
            << where << ": shrunk from " << fit.requestedPixelSize << " to " << fit.pixelSize
            << " px";
    }

    void Close(platform::Panel* screen) { ui().Screens().Close(*screen); }

    void WalkEveryScreen() {
        Check("HUD", [] {});
        Check("HUD while dragging", [this] { ui().ShowDragging(true); });
        ui().ShowDragging(false);
        Check("buff cube waiting", [this] {
            ui().colorCubeCancelImg->SetActive(true);
            ui().bombCubeCancelImg->SetActive(true);
        });
        ui().colorCubeCancelImg->SetActive(false);
        ui().bombCubeCancelImg->SetActive(false);
        Check("alternate HUD", [this] {
            ui().ChangeTopUI(true);
            Seconds(3);  // the switch reveals the new bar over a few seconds
            settings().OnSelectLanguage(index_);  // rebuilds the target label it shows
        });
        ui().ChangeTopUI(false);
        Seconds(3);

        // Opened through their handlers: clicking them is the settings tests' business.
        Check("settings", [this] { ui().OnSettingsButtonPressed(); });
        Check("language list", [this] { settings().OnSelectLanguageButtonPressed(); });
        settings().OnCloseSelectLanguageButtonPressed();
        Check("other games", [this] { settings().OnOtherGamesButtonPressed(); });
        settings().OnCloseOtherGamesButtonPressed();
        Check("change name", [this] { settings().OnChangeNameButtonPressed(); });
        settings().OnCloseNameButtonPressed();
        Check("admin panel", [this] {
            for (int i = 0; i < 10; ++i) settings().OnAdminButtonPressed();
            settings().OnNoAdsButtonPressed();
        });
        settings().OnNoAdsButtonPressed();
        settings().OnCloseAdminButtonPressed();
        Check("flag list", [this] {
            settings().OnChangeFlagButtonPressed();
            FlagDecider::Instance->OpeningFunction();
        });
        settings().OnCloseFlagButtonPressed();
        settings().OnCloseButtonPressed(false);

        Check("leaderboard", [this] {
            ui().OnLeaderboardButtonPressed();
            Seconds(0.5);  // the card has popped in
        });
        ui().OnCloseLeaderboardButtonPressed();
        Check("leaderboard offline", [this] {
            ui().internetMessage->SetActive(true);  // as an offline start with no cache shows it
            ui().OnLeaderboardButtonPressed();
            Seconds(0.5);
        });
        ui().internetMessage->SetActive(false);
        ui().OnCloseLeaderboardButtonPressed();
        Check("restart confirmation", [this] { ui().OnRetryLevelButtonPressed(); });
        Close(ui().warningPopupScreen);
        Check("info", [this] { ui().OpenInfoPanel(); });
        ui().CloseInfoPanel();
        Check("no ads offer", [this] { ui().OnNoAdsButtonPressed(); });
        Check("no ads done", [this] { ui().OnNoAdsTurnOffButtonPressed(); });
        ui().OnNoAdsTurnOnButtonPressed();
        ui().OnCloseNoAdsButtonPressed();
        Check("rescue", [this] {
            Rescue::Instance->Open();
            Seconds(1.5);  // the decline button has popped in
        });
        Rescue::Instance->Close();
        Check("win", [this] {
            controller().PlayerAltModTargetScore = 25000;
            ui().ShowAltModeWinScreen();
            Seconds(2.5);
        });
        Close(ui().winScreen);
        // The three milestone screens: a prize, a message, a checkpoint with long numbers.
        for (const auto& [type, phase] : {std::pair{0, 9}, {1, 10}, {2, 30}}) {
            Check("milestone " + std::to_string(type), [this, type, phase] {
                ui().isCooldownOver = true;
                ui().ShowNewCubeScreen(type, phase);
                Seconds(0.5);
            });
            Close(ui().newCubeScreen);
        }
        WalkTheRatingDialog();
        Check("loading", [this] { ui().loadingScreen->SetActive(true); });
        Check("forced update", [this] { ui().forceUpdateScreen->SetActive(true); });
        ui().forceUpdateScreen->SetActive(false);
        ui().loadingScreen->SetActive(false);
    }

    // The desktop's rating dialog over the game, both its cards. It shows at most once a month,
    // so each language comes a month after the one before.
    void WalkTheRatingDialog() {
        using platform::review::DesktopReviewService;
        auto* review =
            dynamic_cast<DesktopReviewService*>(platform::review::ReviewService::Installed());
        ASSERT_NE(review, nullptr);
        reviewNow_ += DesktopReviewService::kQuotaSeconds + 1;
        review->clock = [this] { return reviewNow_; };
        Check("rating dialog", [review] {
            const auto flow = review->RequestReviewFlow();
            ASSERT_TRUE(flow->result.has_value());
            review->LaunchReviewFlow(*flow->result);
            ASSERT_TRUE(review->dialog && review->ratingCard->Shown());
        });
        Check("rating thanks", [review] { review->Rate(2); });
        review->CloseThanks();
    }

    template <class F>
    static void ForEachLabel(const Widget& w, const F& f) {
        if (const auto* label = dynamic_cast<const Label*>(&w)) f(*label);
        for (const auto& child : w.Children()) ForEachLabel(*child, f);
    }

    static platform::TextMeasure* measure_;
    std::string language_;
    int index_ = 0;
    std::set<const Label*> seen_;
    std::int64_t reviewNow_ = 1'700'000'000;
};

platform::TextMeasure* EveryScreenInEveryLanguage::measure_ = nullptr;

TEST_F(EveryScreenInEveryLanguage, EveryTextIsTranslatedInItsScriptAndFitsItsBox) {
    for (index_ = 0; index_ < int(kLanguageNames.size()); ++index_) {
        language_ = kLanguageNames[size_t(index_)];
        settings().OnSelectLanguage(index_);
        WalkEveryScreen();
    }
    // the walk reached every keyed label there is
    ForEachLabel(canvas().Root(), [this](const Label& label) {
        if (!label.localizationKey.empty()) {
            EXPECT_TRUE(seen_.count(&label)) << label.name << " was on no screen of the walk";
        }
    });
}

TEST(LocalizationTable, EveryKeyHasATextInEverySixLanguages) {
    platform::Log::SetEcho(false);
    ASSERT_TRUE(Localization::LoadTables(std::string(CUBE_DATA_DIR) + "/localization.json"));
    EXPECT_EQ(Localization::Languages(),
              std::vector<std::string>(kLanguageNames.begin(), kLanguageNames.end()));
    ASSERT_GT(Localization::Keys().size(), 50u);
    for (const std::string& key : Localization::Keys())
        for (const char* language : kLanguageNames)
            EXPECT_TRUE(Localization::HasText(key, language)) << key << " in " << language;
    Localization::Reset();
}

}  // namespace
