#include "scene/hud_builder.h"

#include "core/game_controller.h"
#include "platform/paths/game_files.h"
#include "scene/game_fonts.h"
#include "scene/hud_widgets.h"
#include "scene/leaderboard_builder.h"
#include "scene/settings_builder.h"

using platform::Button;
using platform::Image;
using platform::Label;
using platform::Panel;
using platform::Place;
using platform::Stretch;
using platform::Widget;

namespace {

using hud::Add;
using hud::AddButton;
using hud::AddCloseButton;
using hud::AddGameText;
using hud::AddLabel;
using hud::AddScreen;
using hud::kBarColor;
using hud::kCancelColor;
using hud::kCardColor;
using hud::kDim;
using hud::kGoColor;
using hud::kSoftWhite;
using hud::kWhite;
using hud::Place;
using hud::Stretch;

// The mark of the buttons that take something back: a multiplication sign, which reads the
// same in every language.
constexpr const char* kCancelMark = "\u00D7";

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
        &AddLabel(best, ui.NameOf(ui.playerBestScoreUIText), "", 44, kSoftWhite);
    Stretch(*ui.playerBestScoreUIText);

    ui.playerScoreUIText = &AddGameText(bar, ui.NameOf(ui.playerScoreUIText), "0", 110);
    Place(*ui.playerScoreUIText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -3}, {400, 130});

    ui.noAdsButton = &AddButton(
        bar, ui.NameOf(ui.noAdsButton), "NoAdsButton", {0.0f, 0.5f}, {0.0f, 0.5f}, {36, 0},
        {170, 120}, [&ui] { ui.OnNoAdsButtonPressed(); }, "OnNoAdsButtonPressed");
    hud::AddIcon(*ui.noAdsButton, "no_ads");
    ui.retryButton = &AddButton(
        bar, ui.NameOf(ui.retryButton), "RetryButton", {1.0f, 0.5f}, {1.0f, 0.5f}, {-36, 0},
        {140, 120}, [&ui] { ui.OnRetryLevelButtonPressed(); }, "OnRetryLevelButtonPressed");
    hud::AddIcon(*ui.retryButton, "retry");
    ui.changeModeButton = &AddButton(
        bar, ui.NameOf(ui.changeModeButton), "ModeButton", {1.0f, 0.5f}, {1.0f, 0.5f}, {-192, 0},
        {140, 120}, [&ui] { ui.OnChangeModeButtonPressed(); }, "OnChangeModeButtonPressed");
    hud::AddIcon(*ui.changeModeButton, "mode");

    Panel& alt = Add(ui, root, ui.alternateModeUI);
    Place(alt, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, 0}, {0, 230});
    alt.anchorMin = {0.0f, 1.0f};
    alt.anchorMax = {1.0f, 1.0f};
    alt.color = kBarColor;
    alt.raycastTarget = false;
    alt.SetActive(false);
    ui.targetScoreText = &AddLabel(alt, ui.NameOf(ui.targetScoreText), "", 44, kSoftWhite);
    Place(*ui.targetScoreText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 58}, {400, 60});
    ui.scoreText = &AddGameText(alt, ui.NameOf(ui.scoreText), "0", 110);
    Place(*ui.scoreText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -45}, {400, 130});
    ui.backButton = &AddButton(
        alt, ui.NameOf(ui.backButton), "BackButton", {0.0f, 0.5f}, {0.0f, 0.5f}, {36, 0},
        {170, 120}, [&ui] { ui.OnChangeModeButtonPressed(); }, "OnChangeModeButtonPressed");
    hud::AddIcon(*ui.backButton, "mode");
    // the alternate game can be given up too, from the same corner as the main one
    ui.altModeRetryButton = &AddButton(
        alt, ui.NameOf(ui.altModeRetryButton), "RetryButton", {1.0f, 0.5f}, {1.0f, 0.5f}, {-36, 0},
        {140, 120}, [&ui] { ui.OnRetryLevelButtonPressed(); }, "OnRetryLevelButtonPressed");
    hud::AddIcon(*ui.altModeRetryButton, "retry");
}

void BuildSideButtons(UIController& ui, Widget& root) {
    // Under the top bar at the left, where the throwing input leaves room for them: one above
    // the other, wide enough for "Sıralama" and "Ranking" at the caption's own size, and clear
    // of the far wall's corner on both boards (the alternate one stands higher).
    ui.settingsButton = &AddButton(
        root, ui.NameOf(ui.settingsButton), "MenuButton", {0.0f, 1.0f}, {0.0f, 1.0f}, {36, -250},
        {200, 100}, [&ui] { ui.OnSettingsButtonPressed(); }, "OnSettingsButtonPressed");
    hud::AddIcon(*ui.settingsButton, "menu");
    ui.leaderboardButton = &AddButton(
        root, ui.NameOf(ui.leaderboardButton), "RanksButton", {0.0f, 1.0f}, {0.0f, 1.0f},
        {36, -365}, {200, 100}, [&ui] { ui.OnLeaderboardButtonPressed(); },
        "OnLeaderboardButtonPressed");
    hud::AddIcon(*ui.leaderboardButton, "ranks");

    // Releasing the drag over this button keeps the cube; it only shows during a drag, laid
    // by the controller over the whole area where a release cancels.
    Button& cancel = AddButton(root, ui.NameOf(ui.throwCancelButton), "", {1.0f, 1.0f},
                               {1.0f, 1.0f}, {-70, -250}, {190, 190}, nullptr, "");
    cancel.color = kCancelColor;
    cancel.cornerRadius = 36;
    Label& x = AddGameText(cancel, "throwCancelMark", kCancelMark, 90);
    Stretch(x);
    cancel.SetActive(false);
    ui.throwCancelButton = &cancel;
}

// One buff button with its stock badge, its video mark and its cancel mark.
struct BuffButtonFields {
    // The members are references to the controller's own pointers, which lets one function fill
    // the fields of either buff. They are set by position in BuildBottom: the two Image entries
    // have the same type, so swapping them would compile and exchange the cancel mark with the
    // video mark.
    Button*& button;
    Image*& cancelImg;
    Label*& count;
    Image*& adImg;
};

void BuildBuffButton(UIController& ui, Widget& root, bool left, const std::string& captionKey,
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
    Label& label = AddLabel(b, b.name + "Caption", captionKey, 34);
    Place(label, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 10}, {190, 50});

    Panel& badge = b.AddChild<Panel>(b.name + "Badge");
    Place(badge, {1.0f, 1.0f}, {0.5f, 0.5f}, {-14, -14}, {76, 76});
    badge.color = {1.0f, 1.0f, 1.0f, 0.95f};
    badge.cornerRadius = 38;
    badge.raycastTarget = false;
    f.count = &AddGameText(badge, ui.NameOf(f.count), "1", 44, {0.12f, 0.14f, 0.22f, 1.0f});
    f.count->outlineColor = {0, 0, 0, 0};
    Stretch(*f.count);
    Image& adImg = Add(ui, badge, f.adImg);
    Stretch(adImg);
    adImg.color = {0.95f, 0.65f, 0.1f, 1.0f};
    adImg.raycastTarget = false;
    Stretch(AddLabel(adImg, adImg.name + "Mark", "AdMark", 32));
    adImg.SetActive(false);

    // the cancel mark covers the button with the button's own rounded corners
    Image& cancelImg = Add(ui, b, f.cancelImg);
    Stretch(cancelImg);
    cancelImg.color = {0, 0, 0, 0};
    cancelImg.raycastTarget = false;
    Panel& cover = cancelImg.AddChild<Panel>(cancelImg.name + "Cover");
    Stretch(cover);
    cover.color = kCancelColor;
    cover.cornerRadius = b.cornerRadius;
    cover.raycastTarget = false;
    Stretch(AddGameText(cancelImg, cancelImg.name + "Mark", kCancelMark, 90));
    cancelImg.SetActive(false);
}

void BuildBottom(UIController& ui, Widget& root) {
    BuildBuffButton(
        ui, root, true, "ColorCubeButton", "prize_color.png", {0.55f, 0.36f, 0.95f, 0.95f},
        [&ui] { ui.OnColorCubeButtonPressed(); }, "OnColorCubeButtonPressed",
        {ui.colorCubeButton, ui.colorCubeCancelImg, ui.colorCubeNumberText, ui.colorCubeShowAdImg});
    BuildBuffButton(
        ui, root, false, "BombCubeButton", "prize_bomb.png", {0.2f, 0.2f, 0.26f, 0.95f},
        [&ui] { ui.OnBombCubeButtonPressed(); }, "OnBombCubeButtonPressed",
        {ui.bombCubeButton, ui.bombCubeCancelImg, ui.bombCubeNumberText, ui.bombCubeShowAdImg});
    ui.dragText = &AddLabel(root, ui.NameOf(ui.dragText), "DragHint", 46, kSoftWhite);
    // between the buff buttons on one line: a long hint gets smaller rather than breaking
    Place(*ui.dragText, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 90}, {600, 120});
    ui.dragText->wrap = false;
}

// A numbered tile in a cube's colour, as on the milestone screen.
Image& AddCubeTile(UIController& ui, Widget& parent, Image*& field, Label*& number, glm::vec2 at,
                   float size, float fontSize) {
    // Add stores the new tile in the field, and the label goes into the second reference. Neither
    // the tile's colour nor its number is set here, so both have to be filled in before the tile
    // is shown.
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
    // The part has no colour of its own and takes no touches, so it serves purely to place its
    // children and to show or hide them together.
    Panel& p = Add(ui, parent, field);
    Place(p, {0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
    p.color = {0, 0, 0, 0};
    p.raycastTarget = false;
    p.SetActive(false);
    return p;
}

// A light disc behind a prize picture: the bomb is dark and would vanish on the navy card.
void AddPrizeBacking(Widget& parent, const std::string& name, glm::vec2 at, float size) {
    Panel& disc = parent.AddChild<Panel>(name);
    Place(disc, {0.5f, 0.5f}, {0.5f, 0.5f}, at, {size, size});
    disc.color = {0.86f, 0.89f, 0.96f, 1.0f};
    disc.cornerRadius = size * 0.5f;
    disc.raycastTarget = false;
}

// The milestone screen: the new record cube on top, then the prize, the message, or the
// checkpoint's elimination, each with its own button.
void BuildMilestoneScreen(UIController& ui, Widget& root) {
    AddScreen(ui, root, ui.newCubeScreen, "NewCubeTitle", &ui.newCubePanel);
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
        Button& b = AddButton(parent, name, caption, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -490},
                              {420, 130}, std::move(onClick), handler);
        b.color = kGoColor;
    };

    Panel& withPrize = AddMilestonePart(ui, card, ui.withPrizePanel, {0, -140}, {800, 640});
    Panel& prize = AddMilestonePart(ui, withPrize, ui.prizeMiddlePanel, {0, 0}, {800, 640});
    AddPrizeBacking(prize, "prizeBacking", {0, -60}, 300);
    Image& prizeImage = Add(ui, prize, ui.prizeImage);
    Place(prizeImage, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {256, 256});
    prizeImage.raycastTarget = false;
    ui.prizePanelMessageText =
        &AddLabel(prize, ui.NameOf(ui.prizePanelMessageText), "PrizeMessage", 46, kSoftWhite);
    Place(*ui.prizePanelMessageText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 170}, {800, 90});
    button(
        prize, "getButton", "GetButton", [&ui] { ui.OnGetButtonPressed(); }, "OnGetButtonPressed");
    Panel& message = AddMilestonePart(ui, withPrize, ui.messageMiddlePanel, {0, 0}, {800, 640});
    Label& keepGoing = AddLabel(message, "newCubeMessageText", "NewCubeMessage", 46, kSoftWhite);
    Place(keepGoing, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {800, 180});
    keepGoing.wrap = true;
    button(
        message, "continueButton", "ContinueButton", [&ui] { ui.OnContinueButtonPressed(); },
        "OnContinueButtonPressed");

    Panel& checkpoint = AddMilestonePart(ui, card, ui.checkpointPanel, {0, -140}, {800, 640});
    AddCubeTile(ui, checkpoint, ui.firstCubeImage, ui.firstCubeNumberText, {-200, 200}, 190, 72);
    AddCubeTile(ui, checkpoint, ui.secondCubeImage, ui.secondCubeNumberText, {200, 200}, 190, 72);
    Label& arrow = AddGameText(checkpoint, "checkpointArrow", ">", 90, kSoftWhite);
    Place(arrow, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {120, 120});
    ui.checkpointMsgText = &AddLabel(checkpoint, ui.NameOf(ui.checkpointMsgText), "", 42);
    Place(*ui.checkpointMsgText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -183}, {780, 160});
    ui.checkpointMsgText->wrap = true;
    Widget& prizeParent = Add(ui, checkpoint, ui.checkpointPrizeParent);
    Place(prizeParent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -320}, {120, 120});
    AddPrizeBacking(prizeParent, "checkpointPrizeBacking", {0, 0}, 140);
    Image& checkpointPrize = Add(ui, prizeParent, ui.checkpointPrizeImage);
    Stretch(checkpointPrize);
    checkpointPrize.raycastTarget = false;
    button(
        checkpoint, "okButton", "OkButton", [&ui] { ui.OnOkeyButtonPressed(); },
        "OnOkeyButtonPressed");
}

// The rescue offer: a ring that empties over ten seconds round the count, a pulsing revive
// button and a decline button that pops in after a second.
void BuildRescueScreen(UIController& ui, Widget& root) {
    Panel* card = nullptr;
    AddScreen(ui, root, ui.rescueScreen, "RescueTitle", &card);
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
    ui.rescueCountdownText = &AddGameText(*card, ui.NameOf(ui.rescueCountdownText), "10", 150);
    Place(*ui.rescueCountdownText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 190}, {300, 200});
    Label& question = AddLabel(*card, "rescueQuestionText", "RescueMessage", 44, kSoftWhite);
    Place(question, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -110}, {800, 130});
    question.wrap = true;
    Button& revive =
        AddButton(*card, ui.NameOf(ui.rescueReviveButton), "RescueRevive", {0.5f, 0.0f},
                  {0.5f, 0.0f}, {0, 220}, {520, 150}, nullptr, "OnRescueUsingWatchVideo");
    revive.color = kGoColor;
    revive.disabledTint = {1, 1, 1, 1};  // it is held for a moment at opening, not greyed
    // the offer's main choice reads larger than the decline, also at the low end of its pulse
    if (auto* caption = dynamic_cast<Label*>(revive.Find(revive.name + "Label")))
        caption->fontSize = 54;
    ui.rescueReviveButton = &revive;
    Button& decline =
        AddButton(*card, ui.NameOf(ui.rescueNoThanksButton), "RescueDecline", {0.5f, 0.0f},
                  {0.5f, 0.0f}, {0, 70}, {440, 110}, nullptr, "OnCloseButtonPressed");
    decline.color = {1.0f, 1.0f, 1.0f, 0.12f};
    ui.rescueNoThanksButton = &decline;
}

// The loading screen over everything at start: the game's name over a numbered cube, the
// bar, and the forced-update screen that only the update button leads out of.
void BuildLoadingScreen(UIController& ui, Widget& root) {
    // The colour is fully opaque, unlike the dim of the popups, so nothing of the game shows
    // through while this screen is active.
    Panel& screen = Add(ui, root, ui.loadingScreen);
    Stretch(screen);
    screen.color = {0.09f, 0.11f, 0.2f, 1.0f};
    Panel& cube = screen.AddChild<Panel>("loadingCube");
    Place(cube, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 360}, {300, 300});
    cube.color = {0.95f, 0.42f, 0.2f, 1.0f};
    cube.cornerRadius = 48;
    cube.raycastTarget = false;
    Stretch(AddGameText(cube, "loadingCubeNumber", "2048", 96));
    Label& title = AddLabel(screen, "loadingTitle", "GameTitle", 120);
    Place(title, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {1000, 160});
    Panel& track = screen.AddChild<Panel>("loadingSliderBackground");
    Place(track, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 360}, {760, 44});
    track.color = {1.0f, 1.0f, 1.0f, 0.12f};
    track.cornerRadius = 22;
    track.raycastTarget = false;
    // The bar is stretched over its track and progress is shown by the fill amount, not by
    // resizing: 0 is empty, and 0.5 draws half of the 760 pixels. It starts at 0 so that no full
    // bar flashes up first.
    Image& bar = Add(ui, track, ui.loadingSliderForeground);
    Stretch(bar);
    bar.color = {0.98f, 0.78f, 0.25f, 1.0f};
    bar.fillMethod = Image::FillMethod::Horizontal;
    bar.fillAmount = 0.0f;
    bar.raycastTarget = false;
    Label& loading = AddLabel(screen, "loadingText", "Loading", 44, kSoftWhite);
    Place(loading, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 250}, {760, 70});

    // This is a child of the loading screen, added last so that it covers the bar. It can be seen
    // only while the loading screen is active too, so hiding that screen hides the update request
    // with it.
    Panel& update = Add(ui, screen, ui.forceUpdateScreen);
    Stretch(update);
    update.color = kDim;
    Panel& card = update.AddChild<Panel>("forceUpdateCard");
    Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 700});
    card.color = kCardColor;
    card.cornerRadius = 48;
    Label& heading = AddLabel(card, "forceUpdateTitle", "UpdateTitle", 64);
    Place(heading, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -70}, {800, 90});
    Label& why = AddLabel(card, "forceUpdateText", "UpdateMessage", 44, kSoftWhite);
    Place(why, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {800, 200});
    why.wrap = true;
    ui.updateButton = &AddButton(card, ui.NameOf(ui.updateButton), "UpdateButton", {0.5f, 0.0f},
                                 {0.5f, 0.0f}, {0, 70}, {460, 140}, nullptr, "UpdateButtonPressed");
    ui.updateButton->color = kGoColor;
    update.SetActive(false);
    screen.SetActive(false);  // shown by the scene when the game starts through it
}

// The restart confirmation: what a restart costs, and a choice between going on and giving up.
void BuildRestartScreen(UIController& ui, Widget& root) {
    Panel* card = nullptr;
    AddScreen(ui, root, ui.warningPopupScreen, "RestartTitle", &card);
    card->sizeDelta = {900, 640};
    Label& message = AddLabel(*card, "warningMessageText", "RestartMessage", 44, kSoftWhite);
    Place(message, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {820, 160});
    message.wrap = true;
    // Both buttons hang on the card's bottom centre, this one by its right edge and the other by
    // its left. Offsets of -20 and 20 leave a gap of 40, and with a width of 380 the outer edges
    // are 400 from the middle, 50 inside the 900 wide card. The go colour marks playing on as the
    // main choice.
    Button& decline = AddButton(
        *card, "warningDeclineButton", "RestartDecline", {0.5f, 0.0f}, {1.0f, 0.0f}, {-20, 60},
        {380, 130}, [&ui] { ui.OnWarningDeclineButtonPressed(); }, "OnWarningDeclineButtonPressed");
    decline.color = kGoColor;
    Button& accept = AddButton(
        *card, "warningAcceptButton", "RestartAccept", {0.5f, 0.0f}, {0.0f, 0.0f}, {20, 60},
        {380, 130}, [&ui] { ui.OnWarningAcceptButtonPressed(); }, "OnWarningAcceptButtonPressed");
    accept.color = kCancelColor;
}

// What the No Ads button opens: this build sells nothing, so the card says what turning the
// ads off does and does it for this device, free.
void BuildNoAdsScreen(UIController& ui, Widget& root) {
    Panel* card = nullptr;
    AddScreen(ui, root, ui.noAdsScreen, "NoAdsButton", &card);
    card->sizeDelta = {900, 900};
    for (auto [field, key] : {std::pair<Widget**, const char*>{&ui.noAdsOfferText, "NoAdsOffer"},
                              {&ui.noAdsDoneText, "NoAdsDone"}}) {
        Label& text = AddLabel(*card, ui.NameOf(*field), key, 42, kSoftWhite);
        Place(text, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {800, 420});
        text.wrap = true;
        *field = &text;
    }
    ui.noAdsTurnOffButton = &AddButton(
        *card, ui.NameOf(ui.noAdsTurnOffButton), "NoAdsTurnOff", {0.5f, 0.0f}, {0.5f, 0.0f},
        {0, 200}, {560, 130}, [&ui] { ui.OnNoAdsTurnOffButtonPressed(); },
        "OnNoAdsTurnOffButtonPressed");
    ui.noAdsTurnOffButton->color = kGoColor;
    ui.noAdsTurnOnButton = &AddButton(
        *card, ui.NameOf(ui.noAdsTurnOnButton), "NoAdsTurnOn", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 200},
        {560, 130}, [&ui] { ui.OnNoAdsTurnOnButtonPressed(); }, "OnNoAdsTurnOnButtonPressed");
    AddCloseButton(
        *card, "noAdsCloseButton", "Close", [&ui] { ui.OnCloseNoAdsButtonPressed(); },
        "OnCloseNoAdsButtonPressed");
}

void BuildScreens(UIController& ui, Widget& root) {
    Panel* card = nullptr;
    BuildSettingsScreen(ui, root);
    BuildLeaderboardScreen(ui, root);
    BuildRescueScreen(ui, root);
    BuildRestartScreen(ui, root);
    AddScreen(ui, root, ui.infoPopupScreen, "InfoTitle", &card);
    Label& how = AddLabel(*card, "infoText", "InfoHowToThrow", 40, kSoftWhite);
    Place(how, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {820, 130});
    how.wrap = true;
    Label& how2 = AddLabel(*card, "infoText2", "InfoHowToMerge", 40, kSoftWhite);
    Place(how2, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -110}, {820, 130});
    how2.wrap = true;
    AddCloseButton(
        *card, "infoCloseButton", "InfoPlay", [&ui] { ui.CloseInfoPanel(); }, "CloseInfoPanel");
    // The moving hand of the how-to (HowToHand drives it): a small cube to drag, and the hand
    // on it, after the card's other children so that their places stay as they were.
    Widget& demo = card->AddChild<Widget>("infoHandDemo");
    Place(demo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 290}, {0, 0});
    Panel& cube = demo.AddChild<Panel>("infoHandCube");
    Place(cube, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {110, 110});
    cube.color = {0.93f, 0.33f, 0.40f, 1.0f};
    cube.cornerRadius = 18;
    cube.raycastTarget = false;
    AddGameText(cube, "infoHandCubeNumber", "2", 56);
    Stretch(*cube.Find("infoHandCubeNumber"));
    Image& hand = demo.AddChild<Image>("infoHand");
    hand.sprite = platform::GameAssetsDir() + "/ui/hand.png";
    // the fingertip (a little left of the middle, near the top of the picture) rests on the
    // cube under its number
    Place(hand, {0.5f, 0.5f}, {0.44f, 0.86f}, {0, -30}, {180, 180});
    hand.raycastTarget = false;

    BuildNoAdsScreen(ui, root);

    AddScreen(ui, root, ui.winScreen, "WinTitle", &ui.winPanel);
    ui.winPanel->name = ui.NameOf(ui.winPanel);
    ui.winPanel->sizeDelta = {900, 900};
    Label& winMessage = AddLabel(*ui.winPanel, "winMessageText", "WinMessage", 46, kSoftWhite);
    Place(winMessage, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 190}, {800, 90});
    ui.winScreenTargetScoreTxt =
        &AddLabel(*ui.winPanel, ui.NameOf(ui.winScreenTargetScoreTxt), "", 120);
    Place(*ui.winScreenTargetScoreTxt, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {800, 150});
    Label& winPrize = AddLabel(*ui.winPanel, "winPrizeText", "WinPrize", 42, kSoftWhite);
    Place(winPrize, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -90}, {800, 120});
    winPrize.wrap = true;
    Button& winGet = AddButton(
        *ui.winPanel, "winGetButton", "GetButton", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 60}, {420, 130},
        [&ui] { ui.OnWinScreenGetButtonPressed(); }, "OnWinScreenGetButtonPressed");
    winGet.color = kGoColor;

    BuildMilestoneScreen(ui, root);
}

}  // namespace

// Meant to run once per controller: the theme colours are appended and the widgets are added, so a
// second call would double both.
void BuildHud(UIController& ui, platform::Canvas& canvas, platform::Canvas& background,
              const std::vector<Theme>& themes) {
    ui.canvas = &canvas;
    ui.backgroundCanvas = &background;
    Add(ui, background.Root(), ui.bgImage);
    Stretch(*ui.bgImage);
    ui.bgImage->raycastTarget = false;
    for (const Theme& t : themes) {
        // The three lists grow together, so one index means the same theme in all of them. Adding
        // to just one would shift its colours against the others.
        ui.bgColors.push_back(t.background);
        ui.platformColorsWalls.push_back(t.walls);
        ui.platformColorsGround.push_back(t.ground);
    }
    // Without themes there is no first colour to read, and front() on an empty list is undefined,
    // so a fixed dark blue stands in.
    ui.bgImage->color =
        ui.bgColors.empty() ? glm::vec4(0.12f, 0.16f, 0.27f, 1) : ui.bgColors.front();
    RegisterGameFonts(ui);

    Widget& root = canvas.Root();
    BuildTopBar(ui, root);
    BuildSideButtons(ui, root);
    BuildBottom(ui, root);
    BuildScreens(ui, root);
    BuildLoadingScreen(ui, root);  // last: over everything
}
