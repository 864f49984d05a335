#pragma once

#include <string>
#include <vector>

#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/panel.h"

/// The settings screen: the frame-rate choice, the rate button, the maker's other games, the
/// language list, the entries to the name and flag screens, and a hidden admin panel that
/// switches ads off and grants buff cubes. The HUD opens the screen; this closes it. Its
/// sub-screens are panels inside it, each shown and hidden here; the back key closes the
/// innermost of them, or the screen itself.
class Settings : public platform::Component, public platform::SingleInstance<Settings> {
  public:
    // Set in the scene.
    platform::Widget* settingsScreen = nullptr;
    /// Options: 0 = 30, 1 = 60, 2 = 120 frames per second.
    platform::Dropdown* fpsDropdown = nullptr;
    platform::Panel* SelectLanguageScreen = nullptr;
    platform::Panel* otherGamesScreen = nullptr;
    platform::Panel* adminPanel = nullptr;
    /// Entry 0 shows while ads are off; entry 1 pops up to confirm a buff grant.
    std::vector<platform::Widget*> adminPanelTicks;
    /// The language list's tick of each language, in list order: the current one shows.
    std::vector<platform::Widget*> languageTicks;
    /// The buttons that open the name and flag screens: greyed while their screen is missing.
    platform::Button* changeNameButton = nullptr;
    platform::Button* changeFlagButton = nullptr;
    /// Presses of the admin button that open the admin panel.
    int adminUnlockCount = 10;
    /// The store's app-details link; the rate button appends "?id=" and the package id.
    std::string storeDetailsLink;
    std::string packageId;
    /// The store pages of the maker's five other games, by the index of their buttons.
    std::vector<std::string> otherGamesLinks;

    /// The nickname and flag screens; null until they exist. Inside the settings screen they
    /// are shown and hidden by the operations below like the other sub-screens.
    platform::Panel* changeNameScreen = nullptr;
    platform::Panel* changeFlagScreen = nullptr;
    /// Hands over the nickname and flag screens (either may be null) and enables their
    /// entry buttons accordingly.
    void SetProfileScreens(platform::Panel* nameScreen, platform::Panel* flagScreen);

    /// Each time the screen opens: a display below 110 Hz loses the 120 option.
    void OpeningAnim();
    /// The close button (false) closes the screen and leaves its sub-screens as they are; the
    /// back key (true) closes the innermost open sub-screen instead, if one is open.
    void OnCloseButtonPressed(bool isBackButton);
    /// Applies and stores the frame rate of the dropdown's option.
    void GetFpsDropdownValue();
    void OnRateButtonPressed();
    void OnSelectLanguageButtonPressed();
    void OnCloseSelectLanguageButtonPressed();
    /// The language list's buttons (settings_language.cpp).
    void OnSelectLanguage(int index);
    void OnChangeNameButtonPressed();
    void OnCloseNameButtonPressed();
    void OnChangeFlagButtonPressed();
    void OnCloseFlagButtonPressed();
    void OnOtherGamesButtonPressed();
    void OnCloseOtherGamesButtonPressed();
    void OnOtherGamesGamesButtonPressed(int index);

    // The admin panel (settings_admin.cpp).
    void OnAdminButtonPressed();
    void OnCloseAdminButtonPressed();
    void OnNoAdsButtonPressed();
    void OnAdd5BuffButtonPressed();
    int AdminClickCount() const { return adminClickCount; }

    void Awake() override;

  private:
    void Show(platform::Widget* screen, bool shown);
    void CloseSettingsScreen();

    int adminClickCount = 0;
};

/// The frame rate of a frame-rate option: 0 gives 30, 2 gives 120, any other 60.
int FrameRateOfOption(int option);
