// The settings screen: the frame-rate list, the closing rule and the back key, the links,
// the name and flag entries before their screens exist, and the hidden admin panel.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "platform/localization/localization.h"
#include "platform/services/analytics.h"
#include "platform/services/remote_config.h"
#include "scene/scene_data.h"
#include "services/ad_controller.h"
#include "support/settings_fixture.h"

namespace {

using testing::ElementsAre;

// Works the settings screen by clicking its widgets, or by calling their handlers where a click
// cannot reach, and checks the widgets, the controller's throw lock, the stored preferences and
// the links, events and log lines recorded on the way. ClicksHeard() gives the click sounds since
// its last call and starts again from zero, so a bare call drops the sounds of the setup. The Take
// functions of the device, analytics and log empty their records in the same way.
class SettingsTest : public SettingsFixture {};

// One display with the choice made before opening, and the list, choice and stored rate expected
// afterwards.
struct FrameRateCase {
    const char* name;
    int hz;
    // Index into the full list of 30, 60 and 120, so 2 means 120.
    int selected;
    std::vector<std::string> optionsAfter;
    int selectedAfter;
    int storedAfter;  // -1: nothing stored
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the
// struct. Failures then show the case's name instead of its raw bytes.
void PrintTo(const FrameRateCase& c, std::ostream* os) {
    *os << c.name;
}

// The settings fixture is a test class already, so only the parameter interface is added.
// TestWithParam would bring in a second test base.
class FrameRateList : public SettingsFixture, public testing::WithParamInterface<FrameRateCase> {};

TEST_P(FrameRateList, OpeningAdaptsTheListToTheDisplay) {
    const FrameRateCase& c = GetParam();
    // The rate is given as a fraction, 109 Hz as 10900 / 100. Code that read the numerator alone
    // would take every display here for a fast one and keep the 120 entry.
    scene->screen.refreshNumerator = c.hz * 100;
    scene->screen.refreshDenominator = 100;
    ui().fpsDropdown->value = c.selected;
    // Read before opening, because the cases with nothing stored expect the running rate to stay
    // as it was.
    const int rateBefore = scene->time.targetFrameRate;
    OpenSettings();
    EXPECT_EQ(ui().fpsDropdown->options, c.optionsAfter);
    EXPECT_EQ(ui().fpsDropdown->value, c.selectedAfter);
    EXPECT_EQ(prefs().GetInt("PreffedFPSValue", -1), c.storedAfter);
    EXPECT_EQ(scene->time.targetFrameRate, c.storedAfter > 0 ? c.storedAfter : rateBefore);

    // a later opening finds the list as the first one left it
    EXPECT_TRUE(Click(ui().settingsCloseButton));
    // Adapting must be repeatable: a second pass over a list already cut to two may not take out
    // another entry.
    OpenSettings();
    EXPECT_EQ(ui().fpsDropdown->options, c.optionsAfter);
}

// 109 and 110 Hz sit on either side of the limit for offering 120. Where 120 is dropped while
// chosen, index 2 would point past the two entries left, so the choice moves to 60, which is
// applied and stored. A choice that survives stores nothing.
INSTANTIATE_TEST_SUITE_P(
    Displays, FrameRateList,
    testing::Values(FrameRateCase{"Hz60With120Chosen", 60, 2, {"30", "60"}, 1, 60},
                    FrameRateCase{"Hz60With30Chosen", 60, 0, {"30", "60"}, 0, -1},
                    FrameRateCase{"Hz109With120Chosen", 109, 2, {"30", "60"}, 1, 60},
                    FrameRateCase{"Hz110With120Chosen", 110, 2, {"30", "60", "120"}, 2, -1},
                    FrameRateCase{"Hz120With120Chosen", 120, 2, {"30", "60", "120"}, 2, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, ChoosingARateAppliesAndStoresItWithoutAClick) {
    scene->screen.refreshNumerator = 144;
    OpenSettings();
    EXPECT_EQ(ui().fpsDropdown->value, 1) << "the scene's choice, whatever was stored";
    // The list starts at 60, so 60 comes last: picked first, it would change nothing and prove
    // nothing.
    for (const auto& [option, rate] : {std::pair{0, 30}, {2, 120}, {1, 60}}) {
        canvas().Layout(scene->screen.width, scene->screen.height);
        ASSERT_TRUE(canvas().ChooseOption(*ui().fpsDropdown, option));
        EXPECT_EQ(scene->time.targetFrameRate, rate);
        EXPECT_EQ(prefs().GetInt("PreffedFPSValue", -1), rate);
    }
    EXPECT_EQ(ClicksHeard(), 0);
    // Options outside the list fall back to 60 instead of reading past its ends.
    EXPECT_EQ(FrameRateOfOption(7), 60);
    EXPECT_EQ(FrameRateOfOption(-1), 60);
}

TEST_F(SettingsTest, TheBackKeyClosesTheInnermostSubScreenFirst) {
    platform::Panel name, flag;
    // Both panels are plain locals in place of the scene's own screens. Opened after the language
    // list, they are closed before it.
    settings().SetProfileScreens(&name, &flag);
    OpenSettings();
    ASSERT_TRUE(Click(ui().selectLanguageButton));
    // the stand-in screens lie outside the canvas: open them through their handlers
    settings().OnChangeNameButtonPressed();
    settings().OnChangeFlagButtonPressed();
    ClicksHeard();

    BackKey();  // the flag screen only, with the key's click and the close's
    EXPECT_FALSE(flag.ActiveSelf());
    EXPECT_TRUE(name.ActiveSelf());
    EXPECT_TRUE(ui().SelectLanguageScreen->ActiveSelf());
    EXPECT_TRUE(ui().settingsScreen->Shown());
    EXPECT_EQ(ClicksHeard(), 2);
    BackKey();
    EXPECT_FALSE(name.ActiveSelf());
    BackKey();
    EXPECT_FALSE(ui().SelectLanguageScreen->ActiveSelf());
    EXPECT_TRUE(controller().isSettingsPanelOn);
    BackKey();  // nothing open inside: the screen itself, and the throw is free again
    EXPECT_FALSE(ui().settingsScreen->Shown());
    EXPECT_FALSE(controller().isSettingsPanelOn);
    // Three keys but five clicks: closing a sub-screen gives two, as counted above, which leaves
    // one for the settings screen itself.
    EXPECT_EQ(ClicksHeard(), 5);
}

TEST_F(SettingsTest, TheBackKeyWithTheFrameRateListOpenClosesOnlyTheList) {
    OpenSettings();
    ASSERT_TRUE(Click(ui().fpsDropdown));
    ASSERT_TRUE(ui().fpsDropdown->IsOpen());
    BackKey();
    EXPECT_FALSE(ui().fpsDropdown->IsOpen());
    // The canvas keeps its own record of the open list, which must be cleared along with the
    // list's state.
    EXPECT_EQ(canvas().OpenDropdown(), nullptr);
    EXPECT_TRUE(ui().settingsScreen->Shown());
    EXPECT_TRUE(controller().isSettingsPanelOn);
    BackKey();
    EXPECT_FALSE(ui().settingsScreen->Shown());
}

TEST_F(SettingsTest, TheBackKeyOverTheAdminPanelClosesItAndStartsTheCountAgain) {
    OpenSettings();
    for (int i = 0; i < 10; ++i) Click(ui().adminButton);
    ASSERT_TRUE(ui().adminPanel->ActiveSelf());
    BackKey();
    EXPECT_FALSE(ui().adminPanel->ActiveSelf());
    EXPECT_TRUE(ui().settingsScreen->Shown());
    // With the count at zero, the panel takes ten new presses to come back.
    EXPECT_EQ(settings().AdminClickCount(), 0);
}

TEST_F(SettingsTest, TheBackKeyOverTheOtherGamesListOnlyClicks) {
    OpenSettings();
    ASSERT_TRUE(Click(ui().otherGamesButton));
    ASSERT_TRUE(ui().otherGamesScreen->ActiveSelf());
    ClicksHeard();
    BackKey();
    BackKey();
    EXPECT_TRUE(ui().otherGamesScreen->ActiveSelf());
    EXPECT_TRUE(ui().settingsScreen->Shown());
    EXPECT_TRUE(controller().isSettingsPanelOn);
    // One click for each key and no close: only the list's own button shuts it.
    EXPECT_EQ(ClicksHeard(), 2);
    EXPECT_TRUE(Click(ui().closeOtherGamesButton));
    EXPECT_FALSE(ui().otherGamesScreen->ActiveSelf());
}

TEST_F(SettingsTest, TheCloseButtonLeavesTheSubScreensAsTheyAre) {
    OpenSettings();
    ASSERT_TRUE(Click(ui().selectLanguageButton));
    settings().OnCloseButtonPressed(false);
    EXPECT_FALSE(ui().settingsScreen->Shown());
    EXPECT_FALSE(controller().isSettingsPanelOn);
    // ActiveSelf is the list's own switch, which stays on while the closed settings screen hides
    // it. That is why the next opening shows the list again.
    EXPECT_TRUE(ui().SelectLanguageScreen->ActiveSelf());
    OpenSettings();
    EXPECT_TRUE(ui().SelectLanguageScreen->Shown()) << "found as it was left";
}

TEST_F(SettingsTest, WithoutNameAndFlagScreensTheirEntriesAreGreyAndNothingBreaks) {
    settings().SetProfileScreens(nullptr, nullptr);  // as in a scene that has neither yet
    EXPECT_EQ(settings().changeNameScreen, nullptr);
    EXPECT_FALSE(ui().changeNameButton->interactable);
    EXPECT_FALSE(ui().changeFlagButton->interactable);
    OpenSettings();
    // Click reports false when the button does not take the press, as a grey one does not.
    EXPECT_FALSE(Click(ui().changeNameButton));
    EXPECT_FALSE(Click(ui().changeFlagButton));
    settings().OnChangeNameButtonPressed();  // bound by a script anyway: a click, nothing more
    settings().OnCloseNameButtonPressed();
    // The back key has to pass over the two null screens and still reach the settings screen.
    BackKey();
    EXPECT_FALSE(ui().settingsScreen->Shown());

    platform::Panel flag;
    settings().SetProfileScreens(nullptr, &flag);
    // Each entry follows its own screen, so giving one leaves the other grey.
    EXPECT_FALSE(ui().changeNameButton->interactable);
    EXPECT_TRUE(ui().changeFlagButton->interactable);
    OpenSettings();
    EXPECT_TRUE(Click(ui().changeFlagButton));
    EXPECT_TRUE(flag.ActiveSelf());
}

TEST_F(SettingsTest, TheRateButtonLogsItsEventAndOpensTheStorePageOfThisGame) {
    const BuildConfig build = LoadBuildConfig(CUBE_DATA_DIR, "");
    // These records outlive a single test. Leftovers would break the exact matches on one link and
    // one event below.
    platform::Analytics::TakeRecent();
    platform::Device::TakeOpenedUrls();
    OpenSettings();
    ASSERT_TRUE(Click(ui().rateButton));
    EXPECT_EQ(ClicksHeard(), 1);
    EXPECT_THAT(platform::Device::TakeOpenedUrls(),
                ElementsAre(build.storeDetailsLink + "?id=" + build.packageId));
    // The check above would pass with any configured values, since both sides come from the build
    // config. This one pins the values themselves.
    EXPECT_EQ(build.storeDetailsLink + "?id=" + build.packageId,
              "https://play.google.com/store/apps/details?id=com.cubetoss.game");
    const auto events = platform::Analytics::TakeRecent();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Rate_Popup_Show");
    EXPECT_TRUE(events[0].parameters.empty());
}

TEST_F(SettingsTest, TheOtherGamesListFollowsTheRemoteFlagAndOpensFiveLinks) {
    const BuildConfig build = LoadBuildConfig(CUBE_DATA_DIR, "");
    ASSERT_EQ(build.otherGamesLinks.size(), 5u);
    OpenSettings();
    platform::Log::TakeRecent();
    platform::RemoteConfig::SetDefaults({{"otherGamesButton", false}});
    ASSERT_TRUE(Click(ui().otherGamesButton));
    EXPECT_FALSE(ui().otherGamesScreen->ActiveSelf());
    // Other log lines may come between, so only these two are required.
    EXPECT_THAT(platform::Log::TakeRecent(),
                testing::IsSupersetOf({"remote config: False", "remote config is false"}));

    // The flag is changed while the settings stay open, so the button must read it at each press.
    platform::RemoteConfig::SetDefaults({{"otherGamesButton", true}});
    ASSERT_TRUE(Click(ui().otherGamesButton));
    EXPECT_TRUE(ui().otherGamesScreen->ActiveSelf());
    EXPECT_THAT(platform::Log::TakeRecent(), testing::Contains("remote config: True"));
    platform::Device::TakeOpenedUrls();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Click(OtherGameButton(i)));
    // The comparison includes the order: button i opens link i.
    EXPECT_EQ(platform::Device::TakeOpenedUrls(), build.otherGamesLinks);
    ClicksHeard();
    // The valid rows are 0 to 4. Just outside them a press still clicks but opens nothing.
    settings().OnOtherGamesGamesButtonPressed(5);
    settings().OnOtherGamesGamesButtonPressed(-1);
    EXPECT_TRUE(platform::Device::TakeOpenedUrls().empty());
    EXPECT_EQ(ClicksHeard(), 2);
}

TEST_F(SettingsTest, TheAdminPanelOpensSilentlyAtTheTenthPressAndOnlyThen) {
    OpenSettings();
    for (int i = 1; i < 10; ++i) ASSERT_TRUE(Click(ui().adminButton));
    EXPECT_FALSE(ui().adminPanel->ActiveSelf());
    EXPECT_EQ(ClicksHeard(), 0) << "no sound before the count";
    ASSERT_TRUE(Click(ui().adminButton));
    EXPECT_TRUE(ui().adminPanel->Shown());
    // The one sound belongs to the tenth press, as the nine before it were silent.
    EXPECT_EQ(ClicksHeard(), 1);
    EXPECT_FALSE(ui().adminNoAdsTick->ActiveSelf()) << "ads are on";
    // the panel covers the title now; a press that still reaches the handler does nothing
    settings().OnAdminButtonPressed();
    settings().OnAdminButtonPressed();
    EXPECT_EQ(ClicksHeard(), 0);
    EXPECT_TRUE(Click(ui().adminCloseButton));
    EXPECT_FALSE(ui().adminPanel->ActiveSelf());
    EXPECT_EQ(settings().AdminClickCount(), 0);

    // Set behind the panel's back while it is closed, so the tick can only be right if opening the
    // panel brings it up to date.
    AdController::Instance->NoAds = true;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Click(ui().adminButton));
    EXPECT_TRUE(ui().adminPanel->Shown());
    EXPECT_TRUE(ui().adminNoAdsTick->Shown());
}

TEST_F(SettingsTest, TheNoAdsToggleFlipsTheFlagItsTickAndTheStoredValue) {
    OpenSettings();
    for (int i = 0; i < 10; ++i) Click(ui().adminButton);
    ASSERT_TRUE(Click(ui().adminNoAdsButton));
    EXPECT_TRUE(AdController::Instance->NoAds);
    EXPECT_TRUE(ui().adminNoAdsTick->Shown());
    // The default of -1 tells a missing key from a stored 0, which matters for the second toggle.
    EXPECT_EQ(prefs().GetInt("NoAds", -1), 1);
    ASSERT_TRUE(Click(ui().adminNoAdsButton));
    EXPECT_FALSE(AdController::Instance->NoAds);
    EXPECT_FALSE(ui().adminNoAdsTick->ActiveSelf());
    EXPECT_EQ(prefs().GetInt("NoAds", -1), 0);
    // One click for the panel opening and one for each toggle.
    EXPECT_EQ(ClicksHeard(), 3);
}

TEST_F(SettingsTest, TheGrantAddsFiveOfEachToTheStoredStocksAndPopsItsTickOnRealTime) {
    // The two stocks start differently on purpose of the sums below: a stored 0 becomes 5, while a
    // missing key counts as 1 and becomes 6.
    prefs().SetInt("ColorCubeCount", 0);
    prefs().DeleteKey("BombCubeCount");
    ui().CheckPowerUpsIcons();
    ASSERT_TRUE(ui().colorCubeShowAdImg->ActiveSelf());
    OpenSettings();
    for (int i = 0; i < 10; ++i) Click(ui().adminButton);
    // At scale 0 a tick that ran on game time would never grow.
    scene->time.timeScale = 0.0f;  // the tick runs on real time
    ClicksHeard();
    settings().OnAdd5BuffButtonPressed();
    EXPECT_EQ(ClicksHeard(), 1);
    EXPECT_EQ(prefs().GetInt("ColorCubeCount", -1), 5);
    EXPECT_EQ(prefs().GetInt("BombCubeCount", -1), 6);
    EXPECT_EQ(ui().colorCubeNumberText->text, "5");
    EXPECT_EQ(ui().bombCubeNumberText->text, "6");
    EXPECT_TRUE(ui().colorCubeNumberText->ActiveSelf()) << "the count replaces the video mark";
    EXPECT_FALSE(ui().colorCubeShowAdImg->ActiveSelf());

    platform::Widget& tick = *ui().adminBuffTick;
    EXPECT_TRUE(tick.ActiveSelf());
    EXPECT_FLOAT_EQ(tick.localScale.x, 0.0f);
    // The waits add up to 0.1, 0.22, 0.67 and 0.97 s. Growth ends at 0.2, the hold at 0.7 and the
    // shrinking at 0.9, so each look falls clear of a change of phase.
    Seconds(0.1);
    EXPECT_GT(tick.localScale.x, 0.5f);
    Seconds(0.12);
    EXPECT_NEAR(tick.localScale.x, 1.0f, 1e-3) << "grown in 0.2 s";
    Seconds(0.45);
    EXPECT_NEAR(tick.localScale.x, 1.0f, 1e-3) << "held for half a second";
    Seconds(0.3);
    EXPECT_NEAR(tick.localScale.x, 0.0f, 1e-3) << "gone 0.2 s after that";
}

TEST_F(SettingsTest, TheGrantStopsAtTheLargestStock) {
    // Adding five would give 2147483650, past the largest int. The stock has to be capped before
    // the sum overflows, or it could turn negative.
    prefs().SetInt("ColorCubeCount", 2147483645);
    settings().OnAdd5BuffButtonPressed();
    EXPECT_EQ(prefs().GetInt("ColorCubeCount", -1), 2147483647);
}

TEST_F(SettingsTest, TheLanguageListTicksTheLanguageInUse) {
    // Reads Shown, which also needs the parents to be open, so the language list must be on screen
    // at each call.
    auto ticked = [this] {
        std::vector<bool> shown;
        for (platform::Widget* tick : settings().languageTicks) shown.push_back(tick->Shown());
        return shown;
    };
    OpenSettings();
    ASSERT_TRUE(Click(ui().selectLanguageButton));
    ASSERT_EQ(settings().languageTicks.size(), 6u);
    EXPECT_THAT(ticked(), ElementsAre(true, false, false, false, false, false));
    settings().OnSelectLanguage(5);
    // Picking a language hid the list, so it is opened again before the ticks are read.
    ASSERT_TRUE(Click(ui().selectLanguageButton));
    EXPECT_THAT(ticked(), ElementsAre(false, false, false, false, false, true));
}

TEST_F(SettingsTest, TheLanguageListPicksStoresAndHidesItself) {
    OpenSettings();
    ASSERT_TRUE(Click(ui().selectLanguageButton));
    ClicksHeard();
    ASSERT_TRUE(Click(LanguageButton(3)));
    EXPECT_EQ(platform::Localization::CurrentLanguage(), "Portuguese");
    EXPECT_EQ(prefs().GetString("Language", ""), "Portuguese");
    EXPECT_FALSE(ui().SelectLanguageScreen->ActiveSelf());
    EXPECT_EQ(ClicksHeard(), 1);
    // The settings screen is still open here, so its labels must change at once and not at the
    // next opening.
    EXPECT_EQ(ui().settingsCloseButton->Find<platform::Label>("settingsCloseButtonLabel")->text,
              "Fechar");

    settings().OnSelectLanguage(6);  // no such row: the language stays, and is stored again
    EXPECT_EQ(platform::Localization::CurrentLanguage(), "Portuguese");
    // Without this the "Portuguese" stored earlier would satisfy the check below, even if the call
    // stored nothing.
    prefs().DeleteKey("Language");
    settings().OnSelectLanguage(-1);
    EXPECT_EQ(prefs().GetString("Language", ""), "Portuguese");
}

}  // namespace
