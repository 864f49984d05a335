#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "core/hud.h"
#include "platform/ads/ad_events.h"
#include "platform/scene/render_components.h"
#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/scroll_view.h"
#include "ui/screen_stack.h"

/// Every widget the game touches, as (kind, field name). The list gives the controller its
/// fields, the widgets their names in the tree, and the state dump and scripted clicks their
/// keys, so a name is written only here.
#define CUBE_HUD_WIDGETS(X)              \
    X(Image, bgImage)                    \
    X(Panel, settingsScreen)             \
    X(Panel, leaderboardScreen)          \
    X(ScrollView, leaderboardScroll)     \
    X(Widget, leaderboardContent)        \
    X(Label, internetMessage)            \
    X(Label, leaderboardKeptLine)        \
    X(Panel, rescueScreen)               \
    X(Panel, mainUI)                     \
    X(Label, playerScoreUIText)          \
    X(Widget, bestScoreParent)           \
    X(Label, playerBestScoreUIText)      \
    X(Button, throwCancelButton)         \
    X(Button, changeModeButton)          \
    X(Button, retryButton)               \
    X(Button, settingsButton)            \
    X(Button, leaderboardButton)         \
    X(Button, noAdsButton)               \
    X(Panel, noAdsScreen)                \
    X(Widget, noAdsOfferText)            \
    X(Widget, noAdsDoneText)             \
    X(Button, noAdsTurnOffButton)        \
    X(Button, noAdsTurnOnButton)         \
    X(Label, dragText)                   \
    X(Button, colorCubeButton)           \
    X(Button, bombCubeButton)            \
    X(Image, colorCubeCancelImg)         \
    X(Label, colorCubeNumberText)        \
    X(Image, colorCubeShowAdImg)         \
    X(Image, bombCubeCancelImg)          \
    X(Label, bombCubeNumberText)         \
    X(Image, bombCubeShowAdImg)          \
    X(Panel, warningPopupScreen)         \
    X(Panel, infoPopupScreen)            \
    X(Panel, alternateModeUI)            \
    X(Label, targetScoreText)            \
    X(Label, scoreText)                  \
    X(Button, backButton)                \
    X(Button, altModeRetryButton)        \
    X(Panel, winScreen)                  \
    X(Panel, winPanel)                   \
    X(Label, winScreenTargetScoreTxt)    \
    X(Panel, newCubeScreen)              \
    X(Panel, newCubePanel)               \
    X(Panel, newCubeTile)                \
    X(Label, newCubeNumberText)          \
    X(Panel, withPrizePanel)             \
    X(Panel, checkpointPanel)            \
    X(Panel, prizeMiddlePanel)           \
    X(Panel, messageMiddlePanel)         \
    X(Image, prizeImage)                 \
    X(Label, prizePanelMessageText)      \
    X(Image, firstCubeImage)             \
    X(Image, secondCubeImage)            \
    X(Label, firstCubeNumberText)        \
    X(Label, secondCubeNumberText)       \
    X(Label, checkpointMsgText)          \
    X(Widget, checkpointPrizeParent)     \
    X(Image, checkpointPrizeImage)       \
    X(Image, rescueCountdownFillImage)   \
    X(Label, rescueCountdownText)        \
    X(Button, rescueReviveButton)        \
    X(Button, rescueNoThanksButton)      \
    X(Image, rescueParticleFx)           \
    X(Panel, loadingScreen)              \
    X(Image, loadingSliderForeground)    \
    X(Panel, forceUpdateScreen)          \
    X(Button, updateButton)              \
    X(Button, adminButton)               \
    X(Dropdown, fpsDropdown)             \
    X(Button, selectLanguageButton)      \
    X(Button, changeNameButton)          \
    X(Label, settingsNickNameText)       \
    X(Panel, changeNameScreen)           \
    X(Label, nickNameText)               \
    X(InputField, nickNameInputField)    \
    X(Button, changeNameConfirmButton)   \
    X(Button, closeChangeNameButton)     \
    X(Button, changeFlagButton)          \
    X(Button, rateButton)                \
    X(Button, otherGamesButton)          \
    X(Button, settingsCloseButton)       \
    X(Panel, SelectLanguageScreen)       \
    X(Button, closeSelectLanguageButton) \
    X(Panel, otherGamesScreen)           \
    X(Button, closeOtherGamesButton)     \
    X(Panel, adminPanel)                 \
    X(Button, adminNoAdsButton)          \
    X(Image, adminNoAdsTick)             \
    X(Button, adminAddBuffsButton)       \
    X(Image, adminBuffTick)              \
    X(Button, adminCloseButton)

/// The interface of the game scene: every screen, panel, label and button the game touches,
/// the colour themes, the screens that open over the game, and the HUD's own operations
/// (themes, the settings and leaderboard buttons, the info panel, rewarded-video grants, the
/// milestone cooldown). The game reports to it through Hud.
class UIController : public platform::Component,
                     public platform::SingleInstance<UIController>,
                     public Hud {
  public:
    using Widget = platform::Widget;
    using Panel = platform::Panel;
    using Image = platform::Image;
    using Label = platform::Label;
    using Button = platform::Button;
    using Dropdown = platform::Dropdown;
    using InputField = platform::InputField;
    using ScrollView = platform::ScrollView;

    /// The canvas the widgets below live on, and the one holding the background (drawn as the
    /// clear colour behind the board, never over it). Both set in the scene.
    platform::Canvas* canvas = nullptr;
    platform::Canvas* backgroundCanvas = nullptr;

#define CUBE_DECLARE_WIDGET(Kind, name) Kind* name = nullptr;
    CUBE_HUD_WIDGETS(CUBE_DECLARE_WIDGET)
#undef CUBE_DECLARE_WIDGET

    std::vector<glm::vec4> bgColors;
    std::vector<platform::MaterialRef> currentPlatformMaterials;
    std::vector<platform::MaterialRef> currentAltPlatformMaterials;
    std::vector<glm::vec4> platformColorsWalls;
    std::vector<glm::vec4> platformColorsGround;
    std::vector<std::string> MontAssets, JPAssets, KRAssets;
    std::vector<std::string> prizeSprites;
    float newCubeCooldownTime = 120.0f;
    bool isCooldownOver = true;
    bool startNewCubeCooldown = false;

    /// The label of a cube of the given phase ("2" … "8192", then "16K", "1M", …).
    std::string GiveEditedNumberText(int referredPhase) const;
    void ChangeGameColors() override;
    void OnSettingsButtonPressed();
    void OnCloseSettingsButtonPressed();
    void OnLeaderboardButtonPressed();
    void OnCloseLeaderboardButtonPressed();
    void OpenInfoPanel() override;
    void CloseInfoPanel();

    // The no-ads card (no_ads_card.cpp). This build sells nothing: the card says what turning
    // the ads off does and turns them off (or on again) for this device, stored in "NoAds".
    void OnNoAdsButtonPressed();
    void OnNoAdsTurnOffButtonPressed();
    void OnNoAdsTurnOnButtonPressed();
    void OnCloseNoAdsButtonPressed();

    // The restart button and its confirmation (flow/restart.cpp).
    void OnRetryLevelButtonPressed();
    void OnWarningDeclineButtonPressed();
    void OnWarningAcceptButtonPressed();
    /// Restarts at once: the three top buttons grey for 5 s and the board in use is given up.
    void OnRetryLevel();
    platform::Task EnableRetryButtonAfterDelay();
    /// The mode and back buttons are pressable only while a switch of board may start.
    void UpdateModeButtons();
    /// Rewarded-video events: reward received, and revenue paid. Both grant the same buff.
    void OnWatchVideoSuccess(const std::string& adUnitId, const std::string& reward,
                             const std::string& adInfo);
    void OnWatchVideoSuccess2(const std::string& adUnitId, const std::string& adInfo);
    platform::Task MakeBoolFalseAfterDelay();
    /// Count labels and video marks of both buff buttons from the stored stocks.
    void CheckPowerUpsIcons() override;

    // The buff buttons (buff_buttons.cpp).
    void OnColorCubeButtonPressed();
    void OnBombCubeButtonPressed();
    /// Index 0 wakes the color button, 1 the bomb button, 2 both (resting both at once first).
    platform::Task OpenButtonsAfterDelay(int index, double openDelay);
    void OpenButtons(int i);
    void OnBuffCubeThrown(bool isBomb) override;
    void ResetBuffButtons() override;

    // The milestone screen (flow/milestone_screen.cpp).
    void ShowNewCubeScreen(int screenType, int Phase) override;
    void OnContinueButtonPressed();
    void OnGetButtonPressed();
    void OnOkeyButtonPressed();
    /// The checkpoint's message in the interface language: A's become B's, no more A's.
    std::string LocalizeErasenCubeMsgText(const std::string& erasenNumberText,
                                          const std::string& erasenNumberText2) const;
    platform::Task ChangePanelBoolAfterDelay();

    // The alternate mode and the rescue (flow/mode_screens.cpp).
    void StartCountdown() override;
    /// The mode button of the main HUD and the back button of the alternate one.
    void OnChangeModeButtonPressed();
    void ChangeTopUI(bool openAltMode) override;
    platform::Task CloseAndOpenTopPanelButtons();
    void PaintAltBoard(int themeIndex) override;
    void ShowAltModeWinScreen() override;
    void OnWinScreenGetButtonPressed();
    void StartNewCubeScreenCooldown(float cdTime);

    // What the game reports (Hud).
    void ShowScore(bool isAltMode, const std::string& text) override;
    void ShowBestScore(bool shown, const std::string& text) override;
    void ShowTargetScore(const std::string& text) override;
    void ShowDragging(bool dragging) override;
    void ShowThrowCancel(bool shown) override;
    void ShowDragHint(bool shown) override;

    /// The screens over the game; every screen opens and closes through it.
    ScreenStack& Screens() {
        return screens;
    }

    int PressedBuffButtonType() const {
        return pressedBuffButtonType;
    }
    void SetPressedBuffButtonType(int t) {
        pressedBuffButtonType = t;
    }
    bool PrizeGivenAlready() const {
        return prizeGivenAlready;
    }
    int PrizeCounter() const {
        return prizeCounter;
    }

    /// Every widget field by its name, for the state dump and scripted clicks.
    std::vector<std::pair<std::string, Widget*>> WidgetFields() const;
    /// A field name or a dotted path inside the canvas.
    Widget* FindWidget(const std::string& nameOrPath) const;
    /// The name of one of the widget fields above (the scene names the widget after it).
    template <class T>
    const char* NameOf(T* const& field) const {
#define CUBE_NAME_OF(Kind, name) \
    if (static_cast<const void*>(&field) == static_cast<const void*>(&name)) return #name;
        CUBE_HUD_WIDGETS(CUBE_NAME_OF)
#undef CUBE_NAME_OF
        return "";
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override {
        CheckPowerUpsIcons();
    }
    void Update() override;

  private:
    bool retryButtonsResting = false;  // grey for a while after a restart
    void DefineScreens();
    void ShowNoAdsState();
    void SetNoAds(bool noAds);
    void OnBuffButtonPressed(bool isBomb);
    void AskForBuffVideo(bool isBomb);
    void SetBuffButtonsInteractable(bool interactable);
    void CloseNewCubeScreen();
    platform::Task ShowAltModeWinScreenAfterDelay();
    void GrantMilestonePrize();
    void GrantReward();
    void ApplyThemeTo(platform::GameObject* board, std::vector<platform::MaterialRef>& keep,
                      size_t index);
    /// Lays the throw-cancel button over the whole area where a release keeps the cube.
    void PlaceThrowCancelButton();
    /// Lifts the buff buttons and the drag hint over a banner at the bottom, and back down.
    void KeepBottomRowAboveTheBanner();
    float bottomLift = 0.0f;

    ScreenStack screens;
    int prizeCounter = 0;
    int pressedBuffButtonType = 0;
    bool prizeGivenAlready = false;
    platform::ads::Subscriptions videoRewards;
};
