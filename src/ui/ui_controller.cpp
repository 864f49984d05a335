#include "ui/ui_controller.h"

#include <limits>

#include "audio/audio_manager.h"
#include "core/game_controller.h"
#include "core/number_format.h"
#include "cubes/gameplay.h"
#include "cubes/pointer_point.h"
#include "flow/rescue.h"
#include "online/leaderboard.h"
#include "platform/ads/ad_sdk.h"
#include "platform/random/random.h"
#include "ui/settings.h"

using platform::Task;

namespace {
// Where a release keeps the cube instead of throwing it, in world units at the pointer's depth.
constexpr glm::vec2 kThrowCancelMin{1.5f, 5.7f};
constexpr glm::vec2 kThrowCancelMax{3.4f, 7.3f};
// How far above the bottom edge the drag hint sits already, in reference pixels.
constexpr float kHintRoom = 90.0f;
// How much darker than the background the top bars are.
constexpr float kBarShade = 0.78f;
}  // namespace

void UIController::Awake() {
    if (!RegisterInstance(this)) return;
    Hud::Register(this);
    DefineScreens();
}

void UIController::DefineScreens() {
    auto close = [this](Panel* screen) { return [this, screen] { screens.Close(*screen); }; };
    auto define = [this](Panel* screen, ScreenRule rule) {
        if (screen) screens.Define(*screen, std::move(rule));
    };
    // Settings and the leaderboard only keep the cube from being thrown; the back key closes
    // the leaderboard, and the innermost sub-screen of the settings or the settings screen
    // itself. The other screens stop the game while they are open.
    define(settingsScreen, {ScreenHold::ThrowLock, ScreenLock::SettingsPanel,
                            [this, close = close(settingsScreen)] {
                                if (Settings::Instance)
                                    Settings::Instance->OnCloseButtonPressed(true);
                                else
                                    close();
                            },
                            [] {
                                if (Settings::Instance) Settings::Instance->OpeningAnim();
                            }});
    define(leaderboardScreen, {ScreenHold::ThrowLock, ScreenLock::SettingsPanel,
                               [this] { OnCloseLeaderboardButtonPressed(); },
                               [] {
                                   if (Leaderboard::Instance) Leaderboard::Instance->OnShown();
                               }});
    define(infoPopupScreen, {ScreenHold::Freeze, ScreenLock::None, {}, {}});
    define(noAdsScreen, {ScreenHold::ThrowLock,
                         ScreenLock::SettingsPanel,
                         [this] { OnCloseNoAdsButtonPressed(); },
                         {}});
    // the back key declines the rescue
    define(rescueScreen, {ScreenHold::Freeze,
                          ScreenLock::None,
                          [] {
                              if (Rescue::Instance) Rescue::Instance->OnCloseButtonPressed();
                          },
                          {}});
    define(warningPopupScreen, {ScreenHold::Freeze, ScreenLock::NewCubePanel, {}, {}});
    define(winScreen, {ScreenHold::Freeze, ScreenLock::NewCubePanel, {}, {}});
    define(newCubeScreen, {ScreenHold::Freeze, ScreenLock::NewCubePanel, {}, {}});
}

std::string UIController::GiveEditedNumberText(int referredPhase) const {
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::GiveEditedNumberText(referredPhase);
}

void UIController::Update() {
    if (scene().input.GetBackKeyDown()) screens.Back();
    if (throwCancelButton && throwCancelButton->ActiveSelf()) PlaceThrowCancelButton();
    KeepBottomRowAboveTheBanner();
    UpdateModeButtons();
    // The milestone cooldown runs on real time, also while the game stands still.
    if (!startNewCubeCooldown) return;
    if (newCubeCooldownTime > 0.0f) {
        newCubeCooldownTime -= scene().time.unscaledDeltaTime;
        return;
    }
    newCubeCooldownTime = 0.0f;
    isCooldownOver = true;
    startNewCubeCooldown = false;
}

// Calling this during a running cooldown starts it over with the new time; a time of zero or less
// ends at the next Update.
void UIController::StartNewCubeScreenCooldown(float cdTime) {
    isCooldownOver = false;
    startNewCubeCooldown = true;
    newCubeCooldownTime = cdTime;
}

void UIController::ChangeGameColors() {
    const int n = int(bgColors.size());
    if (n <= 0) return;
    platform::PreferenceStore& prefs = scene().Prefs();
    int index = platform::Random::Range(0, n);
    // never the same theme twice in a row
    if (prefs.HasKey("RandomColor") && prefs.GetInt("RandomColor", 0) == index)
        index = index == n - 1 ? index - 1 : index + 1;
    index = std::clamp(index, 0, n - 1);
    prefs.SetInt("RandomColor", index);

    if (bgImage) bgImage->color = bgColors[size_t(index)];
    // The top bars are a shade of the background, and opaque: a merged cube leaping high or a
    // start layout dropping in passes behind them, not through them.
    const glm::vec4 bar{glm::vec3(bgColors[size_t(index)]) * kBarShade, 1.0f};
    for (Panel* top : {mainUI, alternateModeUI})
        if (top) top->color = bar;
    if (Gameplay* gp = Gameplay::Instance) {
        ApplyThemeTo(gp->currentPlatform, currentPlatformMaterials, size_t(index));
        ApplyThemeTo(gp->altModeCurrentPlatform, currentAltPlatformMaterials, size_t(index));
    }
}

void UIController::ApplyThemeTo(platform::GameObject* board,
                                std::vector<platform::MaterialRef>& keep, size_t index) {
    if (!board) return;
    auto* renderer = board->GetComponent<platform::MeshRenderer>();
    // Slot 0 is coloured as the walls and slot 1 as the ground, so a board with fewer than two
    // materials is left untouched.
    if (!renderer || renderer->materials.size() < 2) return;
    keep = renderer->materials;
    // The colour lists may be shorter than bgColors; a theme without an entry keeps that part's
    // present colour.
    if (index < platformColorsWalls.size()) keep[0]->color = platformColorsWalls[index];
    if (index < platformColorsGround.size()) keep[1]->color = platformColorsGround[index];
}

void UIController::OnSettingsButtonPressed() {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    // Opening through the stack sets the throw lock and runs the rule's onOpen, which trims the
    // frame-rate options.
    if (settingsScreen) screens.Open(*settingsScreen);
}

void UIController::OnCloseSettingsButtonPressed() {
    // Settings plays the click and closes the screen itself, hence the early return; false marks
    // the close button, which does not stop at an open sub-screen. The lines below serve a scene
    // without Settings.
    if (Settings::Instance) return Settings::Instance->OnCloseButtonPressed(false);
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    if (settingsScreen) screens.Close(*settingsScreen);
}

void UIController::OnLeaderboardButtonPressed() {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    if (leaderboardScreen) screens.Open(*leaderboardScreen);
}

void UIController::OnCloseLeaderboardButtonPressed() {
    // The leaderboard takes over the whole press when it exists; the back key reaches this method
    // too, through its screen rule.
    if (Leaderboard::Instance) return Leaderboard::Instance->OnLeaderboardCloseButtonPressed();
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    if (leaderboardScreen) screens.Close(*leaderboardScreen);
}

void UIController::OpenInfoPanel() {
    if (infoPopupScreen) screens.Open(*infoPopupScreen);
}

void UIController::CloseInfoPanel() {
    if (infoPopupScreen) screens.Close(*infoPopupScreen);
}

// A rewarded video pays the buff cube the player asked for: both its reward and its revenue
// events grant it, and the second one within a second is dropped.
void UIController::OnEnable() {
    prizeGivenAlready = false;
    auto& rewarded = platform::ads::Rewarded();
    // Both subscriptions are held in videoRewards, so OnDisable can drop them together; the
    // handlers capture this and must not outlive the enabled state.
    videoRewards.Add(rewarded.rewardReceived,
                     [this](const std::string& adUnitId, const platform::ads::Reward& reward,
                            const platform::ads::AdInfo& info) {
                         OnWatchVideoSuccess(adUnitId, reward.label, info.networkName);
                     });
    videoRewards.Add(rewarded.revenuePaid,
                     [this](const std::string& adUnitId, const platform::ads::AdInfo& info) {
                         OnWatchVideoSuccess2(adUnitId, info.networkName);
                     });
}

void UIController::OnDisable() {
    videoRewards.Clear();
}

void UIController::OnWatchVideoSuccess(const std::string&, const std::string&, const std::string&) {
    GrantReward();
}

void UIController::OnWatchVideoSuccess2(const std::string&, const std::string&) {
    GrantReward();
}

void UIController::GrantReward() {
    // One video raises both reward events; the first grants, the second is dropped.
    if ((GameController::Instance && GameController::Instance->isRescueAdShowing) ||
        prizeGivenAlready)
        return;
    prizeGivenAlready = true;
    // Type 0 is the color cube and any other value the bomb cube; the type must be set before the
    // video's reward arrives.
    const bool color = pressedBuffButtonType == 0;
    const char* key = color ? "ColorCubeCount" : "BombCubeCount";
    Label* label = color ? colorCubeNumberText : bombCubeNumberText;
    platform::PreferenceStore& prefs = scene().Prefs();
    // A missing key counts as a stock of one, so a first grant stores 2. Every reader of these
    // keys has to use the same default.
    const int stock = prefs.GetInt(key, 1);
    // a damaged stock near the int limit stays there instead of wrapping negative
    prefs.SetInt(key, stock < std::numeric_limits<int>::max() ? stock + 1 : stock);
    if (label) label->text = std::to_string(prefs.GetInt(key, 1));
    // The stock may have just risen from 0 to 1, which swaps the video mark for the count.
    CheckPowerUpsIcons();
    StartCoroutine(MakeBoolFalseAfterDelay());
}

Task UIController::MakeBoolFalseAfterDelay() {
    // Real time lets the guard clear even while an open screen has frozen the game; on scaled time
    // it would stay set until the freeze ended.
    co_await platform::WaitSecondsRealtime(1.0);
    prizeGivenAlready = false;
}

void UIController::CheckPowerUpsIcons() {
    auto refresh = [this](const char* key, Label* count, Image* videoMark) {
        // A stock of 3 shows "3" without the video mark; a stock of 0 or less hides the count and
        // shows the mark.
        const int stock = scene().Prefs().GetInt(key, 1);
        if (count) {
            count->SetActive(stock > 0);
            if (stock > 0) count->text = std::to_string(stock);
        }
        if (videoMark) videoMark->SetActive(stock <= 0);
    };
    refresh("ColorCubeCount", colorCubeNumberText, colorCubeShowAdImg);
    refresh("BombCubeCount", bombCubeNumberText, bombCubeShowAdImg);
}

void UIController::ShowDragging(bool dragging) {
    ShowDragHint(!dragging);
    ShowThrowCancel(dragging);
}

void UIController::ShowThrowCancel(bool shown) {
    if (!throwCancelButton) return;
    throwCancelButton->SetActive(shown);
    // Placed at once rather than at the next Update, so the button does not first appear at its
    // old spot.
    if (shown) PlaceThrowCancelButton();
}

void UIController::ShowDragHint(bool shown) {
    if (dragText) dragText->SetActive(shown);
}

void UIController::KeepBottomRowAboveTheBanner() {
    const float lift = platform::ads::Sdk::BottomBannerHeight();
    // Positions are moved by the difference to the last lift, so an unchanged banner height must
    // do nothing, and bottomLift must always hold the lift already applied.
    if (lift == bottomLift) return;
    for (Widget* w : std::initializer_list<Widget*>{colorCubeButton, bombCubeButton})
        if (w) w->anchoredPosition.y += lift - bottomLift;
    // the hint only clears the banner: higher up it would run into the throwing cube
    if (dragText) {
        // Takes off the old share before adding the new one. When the lift goes from 0 to 120 the
        // buttons rise by 120 but the hint only by 30, as the first 90 are already free; back at 0
        // the hint drops by those 30.
        const float base = dragText->anchoredPosition.y - std::max(0.0f, bottomLift - kHintRoom);
        dragText->anchoredPosition.y = base + std::max(0.0f, lift - kHintRoom);
    }
    bottomLift = lift;
}

void UIController::PlaceThrowCancelButton() {
    // The scale is a divisor below, so a canvas not yet scaled is skipped. The button itself is
    // not checked here: both callers do that first.
    if (!canvas || !scene().mainCamera || canvas->ScaleFactor() <= 0.0f) return;
    const glm::vec2 lo = PointerScreenPoint(scene(), kThrowCancelMin.x, kThrowCancelMin.y);
    const glm::vec2 hi = PointerScreenPoint(scene(), kThrowCancelMax.x, kThrowCancelMax.y);
    const float scale = canvas->ScaleFactor();
    // Anchors and pivot at the bottom-left corner make anchoredPosition the button's lower-left
    // corner, measured from the canvas corner.
    throwCancelButton->anchorMin = throwCancelButton->anchorMax = {0.0f, 0.0f};
    throwCancelButton->pivot = {0.0f, 0.0f};
    // The smaller coordinates and the absolute size keep the rectangle valid whichever way round
    // the projected corners fall; dividing by the scale turns screen pixels into canvas units.
    throwCancelButton->anchoredPosition = glm::min(lo, hi) / scale;
    throwCancelButton->sizeDelta = glm::abs(hi - lo) / scale;
}

void UIController::ShowScore(bool isAltMode, const std::string& text) {
    if (Label* label = isAltMode ? scoreText : playerScoreUIText) label->text = text;
}

void UIController::ShowTargetScore(const std::string& text) {
    if (targetScoreText) targetScoreText->text = text;
}

void UIController::ShowBestScore(bool shown, const std::string& text) {
    if (bestScoreParent) bestScoreParent->SetActive(shown);
    // When hidden, the label keeps its old text.
    if (shown && playerBestScoreUIText) playerBestScoreUIText->text = text;
    // The score moves down under the best score when there is one.
    if (playerScoreUIText) playerScoreUIText->anchoredPosition = {0.0f, shown ? -45.0f : -3.0f};
}

std::vector<std::pair<std::string, platform::Widget*>> UIController::WidgetFields() const {
// Expands the widget list into pairs of field name and current pointer, so a widget added to that
// list appears here by itself; unset fields come out as null.
#define CUBE_LIST_WIDGET(Kind, name) {#name, name},
    return {CUBE_HUD_WIDGETS(CUBE_LIST_WIDGET)};
#undef CUBE_LIST_WIDGET
}

platform::Widget* UIController::FindWidget(const std::string& nameOrPath) const {
    for (const auto& [name, widget] : WidgetFields())
        if (name == nameOrPath) return widget;
    return canvas ? canvas->FindPath(nameOrPath) : nullptr;
}
