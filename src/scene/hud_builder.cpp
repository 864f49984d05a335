#include "scene/hud_builder.h"

#include "core/game_controller.h"

using platform::Button;
using platform::Image;
using platform::Label;
using platform::Panel;
using platform::Widget;

namespace {

// The main screen's colours.
constexpr glm::vec4 kBarColor{0.0f, 0.0f, 0.0f, 0.22f};
constexpr glm::vec4 kButtonColor{1.0f, 1.0f, 1.0f, 0.16f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kSoftWhite{1.0f, 1.0f, 1.0f, 0.8f};
constexpr glm::vec4 kShadow{0.0f, 0.0f, 0.0f, 0.35f};
constexpr glm::vec4 kDim{0.02f, 0.03f, 0.08f, 0.72f};
constexpr glm::vec4 kCardColor{0.13f, 0.16f, 0.28f, 0.97f};
constexpr glm::vec4 kCancelColor{0.91f, 0.28f, 0.33f, 0.92f};

void Place(Widget& w, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
    w.anchorMin = w.anchorMax = anchor;
    w.pivot = pivot;
    w.anchoredPosition = pos;
    w.sizeDelta = size;
}

void Stretch(Widget& w) {
    w.anchorMin = {0, 0};
    w.anchorMax = {1, 1};
    w.pivot = {0.5f, 0.5f};
    w.anchoredPosition = {0, 0};
    w.sizeDelta = {0, 0};
}

Label& AddLabel(Widget& parent, const std::string& name, const std::string& text, float size,
                glm::vec4 color = kWhite) {
    Label& l = parent.AddChild<Label>(name);
    l.text = text;
    l.fontSize = size;
    l.color = color;
    l.outlineColor = kShadow;
    l.raycastTarget = false;
    return l;
}

Button& AddButton(Widget& parent, const std::string& name, const std::string& caption,
                  glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size,
                  std::function<void()> onClick, const std::string& handler) {
    Button& b = parent.AddChild<Button>(name);
    Place(b, anchor, pivot, pos, size);
    b.color = kButtonColor;
    b.cornerRadius = 28;
    b.onClick = std::move(onClick);
    b.handlerName = handler;
    if (!caption.empty()) {
        Label& l = AddLabel(b, name + "Label", caption, 34);
        Stretch(l);
    }
    return b;
}

// A screen over the game: a dimmed full-screen panel with a card in the middle.
Panel& AddScreen(Widget& root, const std::string& name, const std::string& title,
                 Panel** card = nullptr) {
    Panel& screen = root.AddChild<Panel>(name);
    Stretch(screen);
    screen.color = kDim;
    Panel& body = screen.AddChild<Panel>(name + "Card");
    Place(body, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 1100});
    body.color = kCardColor;
    body.cornerRadius = 48;
    Label& t = AddLabel(body, name + "Title", title, 64);
    Place(t, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -60}, {800, 90});
    screen.SetActive(false);
    if (card) *card = &body;
    return screen;
}

void BuildTopBar(UIController& ui, Widget& root) {
    Panel& bar = root.AddChild<Panel>("mainUI");
    Place(bar, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, 0}, {1080, 230});
    bar.anchorMin = {0.0f, 1.0f};
    bar.anchorMax = {1.0f, 1.0f};
    bar.sizeDelta = {0, 230};
    bar.color = kBarColor;
    bar.raycastTarget = false;
    ui.mainUI = &bar;

    Widget& best = bar.AddChild<Widget>("bestScoreParent");
    // The score labels keep clear of the buttons either side; long numbers shrink to fit.
    Place(best, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 58}, {400, 60});
    ui.bestScoreParent = &best;
    ui.playerBestScoreUIText = &AddLabel(best, "playerBestScoreUIText", "Best: 0", 44, kSoftWhite);
    Stretch(*ui.playerBestScoreUIText);

    ui.playerScoreUIText = &AddLabel(bar, "playerScoreUIText", "0", 110);
    Place(*ui.playerScoreUIText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -3}, {400, 130});

    ui.noAdsButton = &AddButton(bar, "noAdsButton", "No Ads", {0.0f, 0.5f}, {0.0f, 0.5f}, {36, 0},
                                {170, 120}, nullptr, "OnNoAdsButtonPressed");
    ui.retryButton = &AddButton(bar, "retryButton", "Retry", {1.0f, 0.5f}, {1.0f, 0.5f}, {-36, 0},
                                {140, 120}, nullptr, "OnRetryLevelButtonPressed");
    ui.changeModeButton = &AddButton(bar, "changeModeButton", "Mode", {1.0f, 0.5f}, {1.0f, 0.5f},
                                     {-192, 0}, {140, 120}, nullptr, "OnChangeModeButtonPressed");

    Panel& alt = root.AddChild<Panel>("alternateModeUI");
    Place(alt, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, 0}, {0, 230});
    alt.anchorMin = {0.0f, 1.0f};
    alt.anchorMax = {1.0f, 1.0f};
    alt.color = kBarColor;
    alt.raycastTarget = false;
    alt.SetActive(false);
    ui.alternateModeUI = &alt;
    ui.targetScoreText = &AddLabel(alt, "targetScoreText", "Target: 1000", 44, kSoftWhite);
    Place(*ui.targetScoreText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 58}, {400, 60});
    ui.scoreText = &AddLabel(alt, "scoreText", "0", 110);
    Place(*ui.scoreText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -45}, {400, 130});
    ui.backButton = &AddButton(alt, "backButton", "Back", {0.0f, 0.5f}, {0.0f, 0.5f}, {36, 0},
                               {170, 120}, nullptr, "OnBackButtonPressed");
}

void BuildSideButtons(UIController& ui, Widget& root) {
    // Under the top bar at the left, where the throwing input leaves room for them.
    ui.settingsButton = &AddButton(
        root, "settingsButton", "Menu", {0.0f, 1.0f}, {0.0f, 1.0f}, {36, -250}, {130, 110},
        [&ui] { ui.OnSettingsButtonPressed(); }, "OnSettingsButtonPressed");
    ui.leaderboardButton = &AddButton(
        root, "leaderboardButton", "Ranks", {0.0f, 1.0f}, {0.0f, 1.0f}, {180, -250}, {130, 110},
        [&ui] { ui.OnLeaderboardButtonPressed(); }, "OnLeaderboardButtonPressed");

    // Releasing the drag over this button keeps the cube; it only shows during a drag.
    Button& cancel = AddButton(root, "throwCancelButton", "", {1.0f, 1.0f}, {1.0f, 1.0f},
                               {-70, -250}, {190, 190}, nullptr, "");
    cancel.color = kCancelColor;
    cancel.cornerRadius = 95;
    Label& x = AddLabel(cancel, "throwCancelMark", "X", 90);
    Stretch(x);
    cancel.SetActive(false);
    ui.throwCancelButton = &cancel;
}

Button& BuildBuffButton(UIController& ui, Widget& root, const std::string& kind, bool left,
                        glm::vec4 color, Image*& cancelImg, Label*& count, Image*& adImg) {
    const std::string name = kind + "CubeButton";
    Button& b = AddButton(root, name, "", {left ? 0.0f : 1.0f, 0.0f}, {left ? 0.0f : 1.0f, 0.0f},
                          {left ? 48.0f : -48.0f, 40}, {190, 190}, nullptr,
                          kind == "color" ? "OnColorCubeButtonPressed" : "OnBombCubeButtonPressed");
    b.color = color;
    b.cornerRadius = 44;
    Label& caption = AddLabel(b, name + "Caption", kind == "color" ? "COLOR" : "BOMB", 40);
    Stretch(caption);

    Panel& badge = b.AddChild<Panel>(name + "Badge");
    Place(badge, {1.0f, 1.0f}, {0.5f, 0.5f}, {-14, -14}, {76, 76});
    badge.color = {1.0f, 1.0f, 1.0f, 0.95f};
    badge.cornerRadius = 38;
    badge.raycastTarget = false;
    count = &AddLabel(badge, kind + "CubeNumberText", "1", 44, {0.12f, 0.14f, 0.22f, 1.0f});
    count->outlineColor = {0, 0, 0, 0};
    Stretch(*count);
    adImg = &badge.AddChild<Image>(kind + "CubeShowAdImg");
    Stretch(*adImg);
    adImg->color = {0.95f, 0.65f, 0.1f, 1.0f};
    adImg->raycastTarget = false;
    Label& play = AddLabel(*adImg, kind + "CubeShowAdMark", "AD", 32);
    Stretch(play);
    adImg->SetActive(false);

    cancelImg = &b.AddChild<Image>(kind + "CubeCancelImg");
    Stretch(*cancelImg);
    cancelImg->color = kCancelColor;
    cancelImg->raycastTarget = false;
    Label& x = AddLabel(*cancelImg, kind + "CubeCancelMark", "X", 90);
    Stretch(x);
    cancelImg->SetActive(false);
    (void)ui;
    return b;
}

void BuildBottom(UIController& ui, Widget& root) {
    ui.colorCubeButton =
        &BuildBuffButton(ui, root, "color", true, {0.55f, 0.36f, 0.95f, 0.95f},
                         ui.colorCubeCancelImg, ui.colorCubeNumberText, ui.colorCubeShowAdImg);
    ui.bombCubeButton =
        &BuildBuffButton(ui, root, "bomb", false, {0.2f, 0.2f, 0.26f, 0.95f}, ui.bombCubeCancelImg,
                         ui.bombCubeNumberText, ui.bombCubeShowAdImg);
    ui.dragText = &AddLabel(root, "dragText", "Drag and release to throw", 46, kSoftWhite);
    Place(*ui.dragText, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 100}, {560, 90});
}

void BuildScreens(UIController& ui, Widget& root) {
    Panel* card = nullptr;
    ui.settingsScreen = &AddScreen(root, "settingsScreen", "Settings", &card);
    AddButton(
        *card, "settingsCloseButton", "Close", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 60}, {360, 120},
        [&ui] {
            ui.settingsScreen->SetActive(false);
            if (GameController::Instance) GameController::Instance->isSettingsPanelOn = false;
        },
        "OnCloseSettingsButtonPressed");
    ui.leaderboardScreen = &AddScreen(root, "leaderboardScreen", "World Ranking", &card);
    AddButton(
        *card, "leaderboardCloseButton", "Close", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 60}, {360, 120},
        [&ui] {
            ui.leaderboardScreen->SetActive(false);
            if (GameController::Instance) GameController::Instance->isSettingsPanelOn = false;
        },
        "OnCloseLeaderboardButtonPressed");
    ui.rescueScreen = &AddScreen(root, "rescueScreen", "Keep going?");
    ui.warningPopupScreen = &AddScreen(root, "warningPopupScreen", "Start over?");
    ui.infoPopupScreen = &AddScreen(root, "infoPopupScreen", "How to play", &card);
    Label& how =
        AddLabel(*card, "infoText", "Drag the cube sideways, let go to throw.", 40, kSoftWhite);
    Place(how, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {820, 80});
    Label& how2 = AddLabel(*card, "infoText2", "Equal numbers merge. Keep the red line clear!", 40,
                           kSoftWhite);
    Place(how2, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {820, 80});
    AddButton(
        *card, "infoCloseButton", "Play", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 60}, {360, 120},
        [&ui] { ui.CloseInfoPanel(); }, "CloseInfoPanel");

    ui.winScreen = &AddScreen(root, "winScreen", "Target reached!", &ui.winPanel);
    ui.winScreenTargetScoreTxt = &AddLabel(*ui.winPanel, "winScreenTargetScoreTxt", "", 56);
    Place(*ui.winScreenTargetScoreTxt, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 90});

    ui.newCubeScreen = &AddScreen(root, "newCubeScreen", "New cube!", &ui.newCubePanel);
    Panel& np = *ui.newCubePanel;
    ui.newCubeNumberText = &AddLabel(np, "newCubeNumberText", "", 120);
    Place(*ui.newCubeNumberText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {600, 160});
    auto panel = [&](const std::string& name) {
        Panel& p = np.AddChild<Panel>(name);
        Place(p, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -120}, {800, 400});
        p.color = {0, 0, 0, 0};
        p.raycastTarget = false;
        p.SetActive(false);
        return &p;
    };
    ui.withPrizePanel = panel("withPrizePanel");
    ui.checkpointPanel = panel("checkpointPanel");
    ui.prizeMiddlePanel = panel("prizeMiddlePanel");
    ui.messageMiddlePanel = panel("messageMiddlePanel");
    ui.prizeImage = &ui.withPrizePanel->AddChild<Image>("prizeImage");
    ui.prizePanelMessageText = &AddLabel(*ui.withPrizePanel, "prizePanelMessageText", "", 44);
    ui.firstCubeImage = &ui.checkpointPanel->AddChild<Image>("firstCubeImage");
    ui.secondCubeImage = &ui.checkpointPanel->AddChild<Image>("secondCubeImage");
    ui.firstCubeNumberText = &AddLabel(*ui.firstCubeImage, "firstCubeNumberText", "", 48);
    ui.secondCubeNumberText = &AddLabel(*ui.secondCubeImage, "secondCubeNumberText", "", 48);
    ui.checkpointMsgText = &AddLabel(*ui.checkpointPanel, "checkpointMsgText", "", 44);
    ui.checkpointPrizeParent = &ui.checkpointPanel->AddChild<Widget>("checkpointPrizeParent");
    ui.checkpointPrizeImage = &ui.checkpointPrizeParent->AddChild<Image>("checkpointPrizeImage");
}

}  // namespace

void BuildHud(UIController& ui, platform::Canvas& canvas, platform::Canvas& background,
              const std::vector<Theme>& themes) {
    ui.canvas = &canvas;
    ui.backgroundCanvas = &background;
    ui.bgImage = &background.Root().AddChild<Image>("bgImage");
    Stretch(*ui.bgImage);
    ui.bgImage->raycastTarget = false;
    for (const Theme& t : themes) {
        ui.bgColors.push_back(t.background);
        ui.platformColorsWalls.push_back(t.walls);
        ui.platformColorsGround.push_back(t.ground);
    }
    ui.bgImage->color =
        ui.bgColors.empty() ? glm::vec4(0.12f, 0.16f, 0.27f, 1) : ui.bgColors.front();
    ui.MontAssets = {"Noto Sans Bold"};
    ui.JPAssets = {"Noto Sans CJK JP Bold"};
    ui.KRAssets = {"Noto Sans CJK KR Bold"};

    Widget& root = canvas.Root();
    BuildTopBar(ui, root);
    BuildSideButtons(ui, root);
    BuildBottom(ui, root);
    BuildScreens(ui, root);
}
