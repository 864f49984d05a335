/*
 * Button handlers of the settings screen, most of which click and then show or hide one panel
 * through Show, which accepts null for a panel the scene lacks. The panels' own active flags are
 * the only record of what is open, and the back key reads them to choose what to close. Closing
 * the whole screen goes through the interface's screen stack when there is one. A frame-rate
 * choice is applied to the scene and stored in one step.
 */
#include "ui/settings.h"

#include "audio/audio_manager.h"
#include "core/game_controller.h"
#include "platform/device/device.h"
#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/services/analytics.h"
#include "platform/services/remote_config.h"
#include "ui/interface_canvas.h"
#include "ui/languages.h"
#include "ui/ui_controller.h"

namespace {

// Displays below this keep only the 30 and 60 options.
constexpr double kLowestRateFor120 = 110.0;
constexpr int kOption60 = 1;
// Also the position of the 120 entry in the dropdown's list, which OpeningAnim erases by this
// index.
constexpr int kOption120 = 2;

void Click() {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
}

bool IsShown(const platform::Widget* screen) {
    return screen && screen->ActiveSelf();
}

}  // namespace

int FrameRateOfOption(int option) {
    if (option == 0) return 30;
    if (option == kOption120) return 120;
    return 60;
}

void Settings::Awake() {
    // An instance that fails to register stops here and leaves its buttons untouched.
    if (!RegisterInstance(this)) return;
    SetProfileScreens(changeNameScreen, changeFlagScreen);
}

// Awake calls this with the screens set in the scene; a later call replaces both, so passing null
// for one greys its button again.
void Settings::SetProfileScreens(platform::Panel* nameScreen, platform::Panel* flagScreen) {
    changeNameScreen = nameScreen;
    changeFlagScreen = flagScreen;
    if (changeNameButton) changeNameButton->interactable = changeNameScreen != nullptr;
    if (changeFlagButton) changeFlagButton->interactable = changeFlagScreen != nullptr;
}

void Settings::Show(platform::Widget* screen, bool shown) {
    if (screen) screen->SetActive(shown);
}

void Settings::OpeningAnim() {
    const platform::Screen& display = scene().screen;
    // The rate is a fraction: 60000/1001 gives about 59.94 and loses the 120 option, 120/1 keeps
    // it. A denominator of 0 means an unknown rate, which counts as 0 and so as a slow display.
    const double hz = display.refreshDenominator > 0
                          ? double(display.refreshNumerator) / display.refreshDenominator
                          : 0.0;
    if (hz >= kLowestRateFor120 || !fpsDropdown) return;
    // The size test makes repeated openings harmless: once the third entry is gone, nothing more
    // is erased.
    if (fpsDropdown->options.size() > 2) {
        // The selection moves to 60 before the entry goes, so the value does not point past the
        // end of the list. The call below also applies and stores 60 in place of 120.
        if (fpsDropdown->value == kOption120) {
            fpsDropdown->value = kOption60;
            GetFpsDropdownValue();  // as any change of the selection does
        }
        fpsDropdown->options.erase(fpsDropdown->options.begin() + kOption120);
    }
    // the dropdown draws its value afresh every frame: nothing else to refresh
}

// The first shown panel in this order takes the back key and the rest stay: with the flag and name
// screens both shown, one press closes the flag screen, the next the name screen. The screen
// itself closes when none of them is shown.
void Settings::OnCloseButtonPressed(bool isBackButton) {
    Click();
    if (isBackButton) {
        // the open frame-rate list lies over everything: it is the innermost of all
        if (InterfaceCanvas* ui = InterfaceCanvas::Instance; ui && ui->canvas.CloseOpenDropdown())
            return;
        if (IsShown(otherGamesScreen)) return;  // the list stays until its own back button
        if (IsShown(adminPanel)) return OnCloseAdminButtonPressed();
        if (IsShown(changeFlagScreen)) return OnCloseFlagButtonPressed();
        if (IsShown(changeNameScreen)) return OnCloseNameButtonPressed();
        if (IsShown(SelectLanguageScreen)) return OnCloseSelectLanguageButtonPressed();
    }
    CloseSettingsScreen();
}

void Settings::CloseSettingsScreen() {
    // The screen stack releases the throw lock when no other open screen holds it.
    if (UIController* ui = UIController::Instance; ui && settingsScreen) {
        ui->Screens().Close(*settingsScreen);
        return;
    }
    // Without a screen stack nothing else would clear the controller's flag, so it is cleared by
    // hand here.
    Show(settingsScreen, false);
    if (GameController* gc = GameController::Instance) gc->isSettingsPanelOn = false;
}

void Settings::GetFpsDropdownValue() {
    if (!fpsDropdown) return;
    const int rate = FrameRateOfOption(fpsDropdown->value);
    scene().time.targetFrameRate = rate;
    // Stores the rate, not the option's index: option 1 is saved as 60. A reader has to map it
    // back to an option.
    scene().Prefs().SetInt("PreffedFPSValue", rate);
    platform::Log::Info("Target Frame Rate: " + std::to_string(rate));
}

void Settings::OnRateButtonPressed() {
    Click();
    platform::Analytics::LogEvent("Rate_Popup_Show");
    // The link must carry no query of its own, since the question mark is added here.
    platform::Device::OpenUrl(storeDetailsLink + "?id=" + packageId);
}

void Settings::OnSelectLanguageButtonPressed() {
    Click();
    const std::string& current = platform::Localization::CurrentLanguage();
    // Ticks and names are matched by position, so both must keep the same order; the shorter list
    // ends the loop. This runs before the list is shown, so it opens with the current language
    // marked.
    for (size_t i = 0; i < languageTicks.size() && i < kLanguageNames.size(); ++i)
        Show(languageTicks[i], kLanguageNames[i] == current);
    Show(SelectLanguageScreen, true);
}

void Settings::OnCloseSelectLanguageButtonPressed() {
    Click();
    Show(SelectLanguageScreen, false);
}

void Settings::OnChangeNameButtonPressed() {
    Click();
    Show(changeNameScreen, true);
}

void Settings::OnCloseNameButtonPressed() {
    Click();
    Show(changeNameScreen, false);
}

void Settings::OnChangeFlagButtonPressed() {
    Click();
    Show(changeFlagScreen, true);
}

void Settings::OnCloseFlagButtonPressed() {
    Click();
    Show(changeFlagScreen, false);
}

void Settings::OnOtherGamesButtonPressed() {
    Click();
    // Read at each press, so a configuration activated later takes effect without reopening the
    // screen.
    const bool shown = platform::RemoteConfig::GetBool("otherGamesButton");
    platform::Log::Info(std::string("remote config: ") + (shown ? "True" : "False"));
    if (!shown) {
        platform::Log::Info("remote config is false");
        return;
    }
    Show(otherGamesScreen, true);
}

void Settings::OnCloseOtherGamesButtonPressed() {
    Click();
    Show(otherGamesScreen, false);
}

void Settings::OnOtherGamesGamesButtonPressed(int index) {
    Click();
    // Rejects a negative index before the casts to size_t below.
    if (index < 0 || index > 4) return;
    // A valid button without a link is logged, while an index out of range is dropped silently:
    // with three links, index 3 logs a warning and index 5 does nothing.
    if (size_t(index) >= otherGamesLinks.size() || otherGamesLinks[size_t(index)].empty()) {
        platform::Log::Warning("No store link configured for other game " + std::to_string(index));
        return;
    }
    platform::Device::OpenUrl(otherGamesLinks[size_t(index)]);
}
