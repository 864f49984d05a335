#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/render_components.h"
#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

/// The interface of the game scene: every screen, panel, label and button the game touches,
/// the colour themes, and the HUD's own operations (themes, the settings and leaderboard
/// buttons, the info panel, rewarded-video grants, the milestone cooldown).
class UIController : public platform::Component, public platform::SingleInstance<UIController> {
  public:
    using Widget = platform::Widget;
    using Panel = platform::Panel;
    using Image = platform::Image;
    using Label = platform::Label;
    using Button = platform::Button;

    /// The canvas the widgets below live on, and the one holding the background (drawn as the
    /// clear colour behind the board, never over it). Both set in the scene.
    platform::Canvas* canvas = nullptr;
    platform::Canvas* backgroundCanvas = nullptr;

    Image* bgImage = nullptr;
    std::vector<glm::vec4> bgColors;
    std::vector<platform::MaterialRef> currentPlatformMaterials;
    std::vector<platform::MaterialRef> currentAltPlatformMaterials;
    std::vector<glm::vec4> platformColorsWalls;
    std::vector<glm::vec4> platformColorsGround;
    Panel* settingsScreen = nullptr;
    Panel* leaderboardScreen = nullptr;
    Panel* rescueScreen = nullptr;
    std::vector<std::string> MontAssets, JPAssets, KRAssets;
    std::string Language;
    Panel* mainUI = nullptr;
    Label* playerScoreUIText = nullptr;
    Widget* bestScoreParent = nullptr;
    Label* playerBestScoreUIText = nullptr;
    Button* throwCancelButton = nullptr;
    Button* changeModeButton = nullptr;
    Button* retryButton = nullptr;
    Button* settingsButton = nullptr;
    Button* leaderboardButton = nullptr;
    Button* noAdsButton = nullptr;
    Label* dragText = nullptr;
    Button* colorCubeButton = nullptr;
    Button* bombCubeButton = nullptr;
    Image* colorCubeCancelImg = nullptr;
    Label* colorCubeNumberText = nullptr;
    Image* colorCubeShowAdImg = nullptr;
    Image* bombCubeCancelImg = nullptr;
    Label* bombCubeNumberText = nullptr;
    Image* bombCubeShowAdImg = nullptr;
    Panel* warningPopupScreen = nullptr;
    Panel* infoPopupScreen = nullptr;
    Panel* alternateModeUI = nullptr;
    Label* targetScoreText = nullptr;
    Label* scoreText = nullptr;
    Button* backButton = nullptr;
    Panel* winScreen = nullptr;
    Panel* winPanel = nullptr;
    Label* winScreenTargetScoreTxt = nullptr;
    Panel* newCubeScreen = nullptr;
    Panel* newCubePanel = nullptr;
    Label* newCubeNumberText = nullptr;
    Panel *withPrizePanel = nullptr, *checkpointPanel = nullptr, *prizeMiddlePanel = nullptr,
          *messageMiddlePanel = nullptr;
    Image* prizeImage = nullptr;
    Label* prizePanelMessageText = nullptr;
    Image *firstCubeImage = nullptr, *secondCubeImage = nullptr;
    Label *firstCubeNumberText = nullptr, *secondCubeNumberText = nullptr;
    Label* checkpointMsgText = nullptr;
    Widget* checkpointPrizeParent = nullptr;
    Image* checkpointPrizeImage = nullptr;
    std::vector<std::string> prizeSprites;
    float newCubeCooldownTime = 120.0f;
    bool isCooldownOver = true;
    bool startNewCubeCooldown = false;

    /// The label of a cube of the given phase ("2" … "8192", then "16K", "1M", …).
    std::string GiveEditedNumberText(int referredPhase) const;
    void ChangeGameColors();
    void OnSettingsButtonPressed();
    void OnLeaderboardButtonPressed();
    void OpenInfoPanel();
    void CloseInfoPanel();
    /// Rewarded-video events: reward received, and revenue paid. Both grant the same buff.
    void OnWatchVideoSuccess(const std::string& adUnitId, const std::string& reward,
                             const std::string& adInfo);
    void OnWatchVideoSuccess2(const std::string& adUnitId, const std::string& adInfo);
    platform::Task MakeBoolFalseAfterDelay();
    /// Count labels and video marks of both buff buttons from the stored stocks.
    void CheckPowerUpsIcons();
    void StartNewCubeScreenCooldown(float cdTime);

    /// Shows or hides the drag hint and the throw-cancel button together, as a drag starts or ends.
    void ShowDragging(bool dragging);
    /// Score and best score as the HUD shows them.
    void ShowScore(const std::string& text);
    void ShowBestScore(bool shown, const std::string& text = {});

    int PressedBuffButtonType() const { return pressedBuffButtonType; }
    void SetPressedBuffButtonType(int t) { pressedBuffButtonType = t; }
    bool PrizeGivenAlready() const { return prizeGivenAlready; }
    int PrizeCounter() const { return prizeCounter; }

    /// Every widget field by its name, for the state dump and scripted clicks.
    std::vector<std::pair<std::string, Widget*>> WidgetFields() const;
    /// A field name or a dotted path inside the canvas.
    Widget* FindWidget(const std::string& nameOrPath) const;

    void Awake() override;
    void OnEnable() override { prizeGivenAlready = false; }
    void Start() override { CheckPowerUpsIcons(); }
    void Update() override;

  private:
    void GrantReward();
    void ApplyThemeTo(platform::GameObject* board, std::vector<platform::MaterialRef>& keep,
                      size_t index);

    int prizeCounter = 0;
    int pressedBuffButtonType = 0;
    bool prizeGivenAlready = false;
};
