#include "scene/hud_builder.h"

#include "core/game_controller.h"
#include "platform/paths/game_files.h"

using platform::Button;
using platform::Image;
using platform::Label;
using platform::Panel;
using platform::Place;
using platform::Stretch;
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

// Makes a widget for one of the controller's fields, named after the field.
template <class T>
T& Add(UIController& ui, Widget& parent, T*& field) {
    field = &parent.AddChild<T>(ui.NameOf(field));
    return *field;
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
Panel& AddScreen(UIController& ui, Widget& root, Panel*& field, const std::string& title,
                 Panel** card = nullptr) {
    Panel& screen = Add(ui, root, field);
    const std::string name = screen.name;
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
    Panel& bar = Add(ui, root, ui.mainUI);
    Place(bar, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, 0}, {1080, 230});
    bar.anchorMin = {0.0f, 1.0f};
    bar.anchorMax = {1.0f, 1.0f};
    bar.sizeDelta = {0, 230};
    bar.color = kBarColor;
    bar.raycastTarget = false;

    Widget& best = Add(ui, bar, ui.bestScoreParent);
    // The score labels keep clear of the buttons either side; long numbers shrink to fit.
    Place(best, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 58}, {400, 60});
    ui.playerBestScoreUIText =
        &AddLabel(best, ui.NameOf(ui.playerBestScoreUIText), "Best: 0", 44, kSoftWhite);
    Stretch(*ui.playerBestScoreUIText);

    ui.playerScoreUIText = &AddLabel(bar, ui.NameOf(ui.playerScoreUIText), "0", 110);
    Place(*ui.playerScoreUIText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -3}, {400, 130});

    ui.noAdsButton = &AddButton(bar, ui.NameOf(ui.noAdsButton), "No Ads", {0.0f, 0.5f},
                                {0.0f, 0.5f}, {36, 0}, {170, 120}, nullptr, "OnNoAdsButtonPressed");
    ui.retryButton = &AddButton(
        bar, ui.NameOf(ui.retryButton), "Retry", {1.0f, 0.5f}, {1.0f, 0.5f}, {-36, 0}, {140, 120},
        [&ui] { ui.OnRetryLevelButtonPressed(); }, "OnRetryLevelButtonPressed");
    ui.changeModeButton = &AddButton(
        bar, ui.NameOf(ui.changeModeButton), "Mode", {1.0f, 0.5f}, {1.0f, 0.5f}, {-192, 0},
        {140, 120}, [&ui] { ui.OnChangeModeButtonPressed(); }, "OnChangeModeButtonPressed");

    Panel& alt = Add(ui, root, ui.alternateModeUI);
    Place(alt, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, 0}, {0, 230});
    alt.anchorMin = {0.0f, 1.0f};
    alt.anchorMax = {1.0f, 1.0f};
    alt.color = kBarColor;
    alt.raycastTarget = false;
    alt.SetActive(false);
    ui.targetScoreText =
        &AddLabel(alt, ui.NameOf(ui.targetScoreText), "Target: 1000", 44, kSoftWhite);
    Place(*ui.targetScoreText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 58}, {400, 60});
    ui.scoreText = &AddLabel(alt, ui.NameOf(ui.scoreText), "0", 110);
    Place(*ui.scoreText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -45}, {400, 130});
    ui.backButton = &AddButton(
        alt, ui.NameOf(ui.backButton), "Back", {0.0f, 0.5f}, {0.0f, 0.5f}, {36, 0}, {170, 120},
        [&ui] { ui.OnChangeModeButtonPressed(); }, "OnChangeModeButtonPressed");
}

void BuildSideButtons(UIController& ui, Widget& root) {
    // Under the top bar at the left, where the throwing input leaves room for them.
    ui.settingsButton = &AddButton(
        root, ui.NameOf(ui.settingsButton), "Menu", {0.0f, 1.0f}, {0.0f, 1.0f}, {36, -250},
        {130, 110}, [&ui] { ui.OnSettingsButtonPressed(); }, "OnSettingsButtonPressed");
    ui.leaderboardButton = &AddButton(
        root, ui.NameOf(ui.leaderboardButton), "Ranks", {0.0f, 1.0f}, {0.0f, 1.0f}, {180, -250},
        {130, 110}, [&ui] { ui.OnLeaderboardButtonPressed(); }, "OnLeaderboardButtonPressed");

    // Releasing the drag over this button keeps the cube; it only shows during a drag, laid
    // by the controller over the whole area where a release cancels.
    Button& cancel = AddButton(root, ui.NameOf(ui.throwCancelButton), "", {1.0f, 1.0f},
                               {1.0f, 1.0f}, {-70, -250}, {190, 190}, nullptr, "");
    cancel.color = kCancelColor;
    cancel.cornerRadius = 36;
    Label& x = AddLabel(cancel, "throwCancelMark", "X", 90);
    Stretch(x);
    cancel.SetActive(false);
    ui.throwCancelButton = &cancel;
}

// One buff button with its stock badge, its video mark and its cancel mark.
struct BuffButtonFields {
    Button*& button;
    Image*& cancelImg;
    Label*& count;
    Image*& adImg;
};

void BuildBuffButton(UIController& ui, Widget& root, bool left, const std::string& caption,
                     const std::string& icon, glm::vec4 color, std::function<void()> onClick,
                     const std::string& handler, BuffButtonFields f) {
    Button& b = AddButton(root, ui.NameOf(f.button), "", {left ? 0.0f : 1.0f, 0.0f},
                          {left ? 0.0f : 1.0f, 0.0f}, {left ? 48.0f : -48.0f, 40}, {190, 190},
                          std::move(onClick), handler);
    f.button = &b;
    b.color = color;
    b.cornerRadius = 44;
    Image& picture = b.AddChild<Image>(b.name + "Icon");
    Place(picture, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -16}, {112, 112});
    picture.sprite = platform::GameAssetsDir() + "/sprites/" + icon;
    picture.raycastTarget = false;
    Label& label = AddLabel(b, b.name + "Caption", caption, 34);
    Place(label, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 10}, {190, 50});

    Panel& badge = b.AddChild<Panel>(b.name + "Badge");
    Place(badge, {1.0f, 1.0f}, {0.5f, 0.5f}, {-14, -14}, {76, 76});
    badge.color = {1.0f, 1.0f, 1.0f, 0.95f};
    badge.cornerRadius = 38;
    badge.raycastTarget = false;
    f.count = &AddLabel(badge, ui.NameOf(f.count), "1", 44, {0.12f, 0.14f, 0.22f, 1.0f});
    f.count->outlineColor = {0, 0, 0, 0};
    Stretch(*f.count);
    Image& adImg = Add(ui, badge, f.adImg);
    Stretch(adImg);
    adImg.color = {0.95f, 0.65f, 0.1f, 1.0f};
    adImg.raycastTarget = false;
    Stretch(AddLabel(adImg, adImg.name + "Mark", "AD", 32));
    adImg.SetActive(false);

    Image& cancelImg = Add(ui, b, f.cancelImg);
    Stretch(cancelImg);
    cancelImg.color = kCancelColor;
    cancelImg.raycastTarget = false;
    Stretch(AddLabel(cancelImg, cancelImg.name + "Mark", "X", 90));
    cancelImg.SetActive(false);
}

void BuildBottom(UIController& ui, Widget& root) {
    BuildBuffButton(
        ui, root, true, "COLOR", "prize_color.png", {0.55f, 0.36f, 0.95f, 0.95f},
        [&ui] { ui.OnColorCubeButtonPressed(); }, "OnColorCubeButtonPressed",
        {ui.colorCubeButton, ui.colorCubeCancelImg, ui.colorCubeNumberText, ui.colorCubeShowAdImg});
    BuildBuffButton(
        ui, root, false, "BOMB", "prize_bomb.png", {0.2f, 0.2f, 0.26f, 0.95f},
        [&ui] { ui.OnBombCubeButtonPressed(); }, "OnBombCubeButtonPressed",
        {ui.bombCubeButton, ui.bombCubeCancelImg, ui.bombCubeNumberText, ui.bombCubeShowAdImg});
    ui.dragText =
        &AddLabel(root, ui.NameOf(ui.dragText), "Drag and release to throw", 46, kSoftWhite);
    Place(*ui.dragText, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 100}, {560, 90});
}

// A close button at the bottom of a screen's card.
void AddCloseButton(Panel& card, const std::string& name, const std::string& caption,
                    std::function<void()> onClick, const std::string& handler) {
    AddButton(card, name, caption, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 60}, {360, 120},
              std::move(onClick), handler);
}

// A numbered tile in a cube's colour, as on the milestone screen.
Image& AddCubeTile(UIController& ui, Widget& parent, Image*& field, Label*& number, glm::vec2 at,
                   float size, float fontSize) {
    Image& tile = Add(ui, parent, field);
    Place(tile, {0.5f, 0.5f}, {0.5f, 0.5f}, at, {size, size});
    tile.raycastTarget = false;
    number = &AddLabel(tile, ui.NameOf(number), "", fontSize);
    Stretch(*number);
    return tile;
}

// A content panel of the milestone card: transparent, hidden until its screen type shows it.
Panel& AddMilestonePart(UIController& ui, Widget& parent, Panel*& field, glm::vec2 at,
                        glm::vec2 size) {
    Panel& p = Add(ui, parent, field);
    Place(p, {0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
    p.color = {0, 0, 0, 0};
    p.raycastTarget = false;
    p.SetActive(false);
    return p;
}

// The milestone screen: the new record cube on top, then the prize, the message, or the
// checkpoint's elimination, each with its own button.
void BuildMilestoneScreen(UIController& ui, Widget& root, const TextTable& texts,
                          const std::string& language) {
    AddScreen(ui, root, ui.newCubeScreen, texts.Get("NewCubeTitle", language), &ui.newCubePanel);
    Panel& card = *ui.newCubePanel;
    card.name = ui.NameOf(ui.newCubePanel);
    card.sizeDelta = {900, 1400};
    Panel& tile = Add(ui, card, ui.newCubeTile);
    Place(tile, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 380}, {280, 280});
    tile.cornerRadius = 36;
    tile.raycastTarget = false;
    ui.newCubeNumberText = &AddLabel(tile, ui.NameOf(ui.newCubeNumberText), "", 110);
    Stretch(*ui.newCubeNumberText);

    auto button = [&](Widget& parent, const std::string& name, const char* caption,
                      std::function<void()> onClick, const std::string& handler) {
        Button& b = AddButton(parent, name, texts.Get(caption, language), {0.5f, 0.5f},
                              {0.5f, 0.5f}, {0, -490}, {420, 130}, std::move(onClick), handler);
        b.color = {0.25f, 0.62f, 0.42f, 1.0f};
    };

    Panel& withPrize = AddMilestonePart(ui, card, ui.withPrizePanel, {0, -140}, {800, 640});
    Panel& prize = AddMilestonePart(ui, withPrize, ui.prizeMiddlePanel, {0, 0}, {800, 640});
    Image& prizeImage = Add(ui, prize, ui.prizeImage);
    Place(prizeImage, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {256, 256});
    prizeImage.raycastTarget = false;
    ui.prizePanelMessageText = &AddLabel(prize, ui.NameOf(ui.prizePanelMessageText),
                                         texts.Get("PrizeMessage", language), 46, kSoftWhite);
    Place(*ui.prizePanelMessageText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 170}, {800, 90});
    button(
        prize, "getButton", "GetButton", [&ui] { ui.OnGetButtonPressed(); }, "OnGetButtonPressed");
    Panel& message = AddMilestonePart(ui, withPrize, ui.messageMiddlePanel, {0, 0}, {800, 640});
    Label& keepGoing = AddLabel(message, "newCubeMessageText",
                                texts.Get("NewCubeMessage", language), 46, kSoftWhite);
    Place(keepGoing, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {800, 180});
    keepGoing.wrap = true;
    button(
        message, "continueButton", "ContinueButton", [&ui] { ui.OnContinueButtonPressed(); },
        "OnContinueButtonPressed");

    Panel& checkpoint = AddMilestonePart(ui, card, ui.checkpointPanel, {0, -140}, {800, 640});
    AddCubeTile(ui, checkpoint, ui.firstCubeImage, ui.firstCubeNumberText, {-200, 200}, 190, 72);
    AddCubeTile(ui, checkpoint, ui.secondCubeImage, ui.secondCubeNumberText, {200, 200}, 190, 72);
    Label& arrow = AddLabel(checkpoint, "checkpointArrow", ">", 90, kSoftWhite);
    Place(arrow, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {120, 120});
    ui.checkpointMsgText = &AddLabel(checkpoint, ui.NameOf(ui.checkpointMsgText), "", 42);
    Place(*ui.checkpointMsgText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -183}, {780, 160});
    ui.checkpointMsgText->wrap = true;
    Widget& prizeParent = Add(ui, checkpoint, ui.checkpointPrizeParent);
    Place(prizeParent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -320}, {120, 120});
    Image& checkpointPrize = Add(ui, prizeParent, ui.checkpointPrizeImage);
    Stretch(checkpointPrize);
    checkpointPrize.raycastTarget = false;
    button(
        checkpoint, "okButton", "OkButton", [&ui] { ui.OnOkeyButtonPressed(); },
        "OnOkeyButtonPressed");
}

// The rescue offer: a ring that empties over ten seconds round the count, a pulsing revive
// button and a decline button that pops in after a second.
void BuildRescueScreen(UIController& ui, Widget& root, const TextTable& texts,
                       const std::string& language) {
    Panel* card = nullptr;
    AddScreen(ui, root, ui.rescueScreen, texts.Get("RescueTitle", language), &card);
    card->sizeDelta = {900, 1200};
    Image& track = card->AddChild<Image>("rescueRingTrack");
    Place(track, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 190}, {420, 420});
    track.sprite = platform::GameAssetsDir() + "/sprites/ring.png";
    track.color = {1.0f, 1.0f, 1.0f, 0.15f};
    track.raycastTarget = false;
    Image& fx = Add(ui, *card, ui.rescueParticleFx);
    Place(fx, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 190}, {420, 420});
    fx.sprite = track.sprite;
    fx.color = {1.0f, 0.8f, 0.3f, 1.0f};
    fx.raycastTarget = false;
    fx.SetActive(false);
    Image& ring = Add(ui, *card, ui.rescueCountdownFillImage);
    Place(ring, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 190}, {420, 420});
    ring.sprite = track.sprite;
    ring.color = {1.0f, 0.78f, 0.25f, 1.0f};
    ring.fillMethod = Image::FillMethod::Radial360;
    ring.raycastTarget = false;
    ui.rescueCountdownText = &AddLabel(*card, ui.NameOf(ui.rescueCountdownText), "10", 150);
    Place(*ui.rescueCountdownText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 190}, {300, 200});
    Label& question =
        AddLabel(*card, "rescueQuestionText", texts.Get("RescueMessage", language), 44, kSoftWhite);
    Place(question, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -110}, {800, 130});
    question.wrap = true;
    Button& revive = AddButton(*card, ui.NameOf(ui.rescueReviveButton),
                               texts.Get("RescueRevive", language), {0.5f, 0.0f}, {0.5f, 0.0f},
                               {0, 220}, {520, 150}, nullptr, "OnRescueUsingWatchVideo");
    revive.color = {0.25f, 0.62f, 0.42f, 1.0f};
    ui.rescueReviveButton = &revive;
    Button& decline =
        AddButton(*card, ui.NameOf(ui.rescueNoThanksButton), texts.Get("RescueDecline", language),
                  {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 70}, {360, 110}, nullptr, "OnCloseButtonPressed");
    decline.color = {1.0f, 1.0f, 1.0f, 0.12f};
    ui.rescueNoThanksButton = &decline;
}

// The loading screen over everything at start: the game's name over a numbered cube, the
// bar, and the forced-update screen that only the update button leads out of.
void BuildLoadingScreen(UIController& ui, Widget& root, const TextTable& texts,
                        const std::string& language) {
    Panel& screen = Add(ui, root, ui.loadingScreen);
    Stretch(screen);
    screen.color = {0.09f, 0.11f, 0.2f, 1.0f};
    Panel& cube = screen.AddChild<Panel>("loadingCube");
    Place(cube, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 360}, {300, 300});
    cube.color = {0.95f, 0.42f, 0.2f, 1.0f};
    cube.cornerRadius = 48;
    cube.raycastTarget = false;
    Stretch(AddLabel(cube, "loadingCubeNumber", "2048", 96));
    Label& title = AddLabel(screen, "loadingTitle", "Cube Toss", 120);
    Place(title, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {1000, 160});
    Panel& track = screen.AddChild<Panel>("loadingSliderBackground");
    Place(track, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 360}, {760, 44});
    track.color = {1.0f, 1.0f, 1.0f, 0.12f};
    track.cornerRadius = 22;
    track.raycastTarget = false;
    Image& bar = Add(ui, track, ui.loadingSliderForeground);
    Stretch(bar);
    bar.color = {0.98f, 0.78f, 0.25f, 1.0f};
    bar.fillMethod = Image::FillMethod::Horizontal;
    bar.fillAmount = 0.0f;
    bar.raycastTarget = false;
    Label& loading =
        AddLabel(screen, "loadingText", texts.Get("Loading", language), 44, kSoftWhite);
    Place(loading, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 250}, {760, 70});

    Panel& update = Add(ui, screen, ui.forceUpdateScreen);
    Stretch(update);
    update.color = kDim;
    Panel& card = update.AddChild<Panel>("forceUpdateCard");
    Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 700});
    card.color = kCardColor;
    card.cornerRadius = 48;
    Label& heading = AddLabel(card, "forceUpdateTitle", texts.Get("UpdateTitle", language), 64);
    Place(heading, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -70}, {800, 90});
    Label& why =
        AddLabel(card, "forceUpdateText", texts.Get("UpdateMessage", language), 44, kSoftWhite);
    Place(why, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {800, 200});
    why.wrap = true;
    ui.updateButton =
        &AddButton(card, ui.NameOf(ui.updateButton), texts.Get("UpdateButton", language),
                   {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 70}, {460, 140}, nullptr, "UpdateButtonPressed");
    ui.updateButton->color = {0.25f, 0.62f, 0.42f, 1.0f};
    update.SetActive(false);
    screen.SetActive(false);  // shown by the scene when the game starts through it
}

// The restart confirmation: what a restart costs, and a choice between going on and giving up.
void BuildRestartScreen(UIController& ui, Widget& root, const TextTable& texts,
                        const std::string& language) {
    Panel* card = nullptr;
    AddScreen(ui, root, ui.warningPopupScreen, texts.Get("RestartTitle", language), &card);
    card->sizeDelta = {900, 640};
    Label& message = AddLabel(*card, "warningMessageText", texts.Get("RestartMessage", language),
                              44, kSoftWhite);
    Place(message, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {820, 160});
    message.wrap = true;
    Button& decline = AddButton(
        *card, "warningDeclineButton", texts.Get("RestartDecline", language), {0.5f, 0.0f},
        {1.0f, 0.0f}, {-20, 60}, {380, 130}, [&ui] { ui.OnWarningDeclineButtonPressed(); },
        "OnWarningDeclineButtonPressed");
    decline.color = {0.25f, 0.62f, 0.42f, 1.0f};
    Button& accept = AddButton(
        *card, "warningAcceptButton", texts.Get("RestartAccept", language), {0.5f, 0.0f},
        {0.0f, 0.0f}, {20, 60}, {380, 130}, [&ui] { ui.OnWarningAcceptButtonPressed(); },
        "OnWarningAcceptButtonPressed");
    accept.color = kCancelColor;
}

void BuildScreens(UIController& ui, Widget& root, const TextTable& texts,
                  const std::string& language) {
    Panel* card = nullptr;
    AddScreen(ui, root, ui.settingsScreen, "Settings", &card);
    AddCloseButton(
        *card, "settingsCloseButton", "Close", [&ui] { ui.OnCloseSettingsButtonPressed(); },
        "OnCloseSettingsButtonPressed");
    AddScreen(ui, root, ui.leaderboardScreen, "World Ranking", &card);
    AddCloseButton(
        *card, "leaderboardCloseButton", "Close", [&ui] { ui.OnCloseLeaderboardButtonPressed(); },
        "OnCloseLeaderboardButtonPressed");
    BuildRescueScreen(ui, root, texts, language);
    BuildRestartScreen(ui, root, texts, language);
    AddScreen(ui, root, ui.infoPopupScreen, "How to play", &card);
    Label& how =
        AddLabel(*card, "infoText", "Drag the cube sideways, let go to throw.", 40, kSoftWhite);
    Place(how, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {820, 80});
    Label& how2 = AddLabel(*card, "infoText2", "Equal numbers merge. Keep the red line clear!", 40,
                           kSoftWhite);
    Place(how2, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {820, 80});
    AddCloseButton(
        *card, "infoCloseButton", "Play", [&ui] { ui.CloseInfoPanel(); }, "CloseInfoPanel");

    AddScreen(ui, root, ui.winScreen, "Target reached!", &ui.winPanel);
    ui.winPanel->name = ui.NameOf(ui.winPanel);
    ui.winPanel->sizeDelta = {900, 900};
    Label& winMessage =
        AddLabel(*ui.winPanel, "winMessageText", texts.Get("WinMessage", language), 46, kSoftWhite);
    Place(winMessage, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 190}, {800, 90});
    ui.winScreenTargetScoreTxt =
        &AddLabel(*ui.winPanel, ui.NameOf(ui.winScreenTargetScoreTxt), "", 120);
    Place(*ui.winScreenTargetScoreTxt, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {800, 150});
    Label& winPrize =
        AddLabel(*ui.winPanel, "winPrizeText", texts.Get("WinPrize", language), 42, kSoftWhite);
    Place(winPrize, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -90}, {800, 120});
    winPrize.wrap = true;
    Button& winGet = AddButton(
        *ui.winPanel, "winGetButton", texts.Get("GetButton", language), {0.5f, 0.0f}, {0.5f, 0.0f},
        {0, 60}, {420, 130}, [&ui] { ui.OnWinScreenGetButtonPressed(); },
        "OnWinScreenGetButtonPressed");
    winGet.color = {0.25f, 0.62f, 0.42f, 1.0f};

    BuildMilestoneScreen(ui, root, texts, language);
}

}  // namespace

void BuildHud(UIController& ui, platform::Canvas& canvas, platform::Canvas& background,
              const std::vector<Theme>& themes, const TextTable& texts,
              const std::string& language) {
    ui.canvas = &canvas;
    ui.backgroundCanvas = &background;
    Add(ui, background.Root(), ui.bgImage);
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
    BuildScreens(ui, root, texts, language);
    BuildLoadingScreen(ui, root, texts, language);  // last: over everything
}
