/*
 * Builds the settings screen in two steps that meet in the UIController. BuildSettingsScreen
 * creates the widgets, stores most of them in the controller's fields and leaves the buttons
 * without handlers. CreateSettings must run after it: it copies those pointers into a new Settings
 * component and binds the buttons to its methods. The language and other-game buttons have no
 * fields, so the second step finds them by their dotted widget paths, and a renamed widget or card
 * has to be changed in both steps.
 */
#include "scene/settings_builder.h"

#include "platform/paths/game_files.h"
#include "scene/game_fonts.h"
#include "scene/hud_widgets.h"
#include "ui/languages.h"

using platform::Button;
using platform::Label;
using platform::Panel;
using platform::Widget;

namespace {

using hud::Add;
using hud::AddButton;
using hud::AddCloseButton;
using hud::AddLabel;
using hud::AddScreen;
using hud::Place;

// Used both to make the buttons and to bind them; the caption keys run from OtherGame0 to
// OtherGame4.
constexpr int kOtherGames = 5;
// The sound, music and vibration rows take the card from 190 to 570 below its top.
constexpr float kFirstRowBelowToggles = -600;
// From the top of one row to the top of the next: rows 110 high leave a gap of 30, list buttons
// 116 high a gap of 24.
constexpr float kRowStep = 140;
// Indexed by language, in the order of kLanguageNames. It needs an entry for each language there,
// because BuildLanguageList reads it without a bounds check.
const char* const kFixedFontOfLanguage[] = {kFixedLatinFont, kFixedLatinFont,  kFixedLatinFont,
                                            kFixedLatinFont, kFixedKoreanFont, kFixedJapaneseFont};

// A row of the card: its caption at the left, its control at the right.
Widget& AddRow(Panel& card, const std::string& name, const std::string& captionKey, float y) {
    // Anchor and pivot are both at the top centre, so y is the distance from the card's top to the
    // row's top, negative going down.
    Widget& row = card.AddChild<Widget>(name);
    row.anchorMin = {0.5f, 1.0f};
    row.anchorMax = {0.5f, 1.0f};
    row.pivot = {0.5f, 1.0f};
    row.anchoredPosition = {0, y};
    row.sizeDelta = {780, 110};
    Label& caption = AddLabel(row, name + "Label", captionKey, 52);
    Place(caption, {0.0f, 0.5f}, {0.0f, 0.5f}, {24, 0}, {470, 100});
    caption.align = platform::TextAlign::Left;
    caption.wrap = true;
    return row;
}

// Two buttons side by side across the card.
void AddButtonPair(UIController& ui, Panel& card, Button*& left, const char* leftKey,
                   Button*& right, const char* rightKey, float y) {
    // The left button hangs from its top right corner and the right one from its top left, each 10
    // from the card's middle. That gives a gap of 20 and a total width of 780, the same as a row.
    left = &AddButton(card, ui.NameOf(left), leftKey, {0.5f, 1.0f}, {1.0f, 1.0f}, {-10, y},
                      {380, 120}, nullptr, "");
    right = &AddButton(card, ui.NameOf(right), rightKey, {0.5f, 1.0f}, {0.0f, 1.0f}, {10, y},
                       {380, 120}, nullptr, "");
}

// A full-width button in a list card, `index` rows below the title.
Button& AddListButton(Panel& card, const std::string& name, const std::string& captionKey,
                      int index) {
    // Index 2 lies at -190 - 280 = -470. The sixth button, index 5, starts at -890 and ends 1006
    // below the card's top; in the 1220 high language card the close button begins at 1040, so a
    // seventh would run into it.
    return AddButton(card, name, captionKey, {0.5f, 1.0f}, {0.5f, 1.0f},
                     {0, -190 - kRowStep * float(index)}, {640, 116}, nullptr, "");
}

// Adds a screen as a child of the settings screen, which is why the paths in CreateSettings begin
// with settingsScreen. AddScreen makes the card 900 x 1100 and it is resized here; the title is
// anchored to the top edge and the close button to the bottom edge, so both follow the new height.
Panel& AddCardOver(UIController& ui, Widget& screen, Panel*& field, const std::string& titleKey,
                   glm::vec2 cardSize) {
    Panel* card = nullptr;
    Panel& panel = AddScreen(ui, screen, field, titleKey, &card);
    card->sizeDelta = cardSize;
    return panel;
}

void BuildMainCard(UIController& ui, Panel& card) {
    card.sizeDelta = {900, 1420};
    // The admin button is the title itself: transparent, it takes the presses over it.
    Button& admin = AddButton(card, ui.NameOf(ui.adminButton), "", {0.5f, 1.0f}, {0.5f, 1.0f},
                              {0, -60}, {800, 90}, nullptr, "");
    // Replaces the colour AddButton gave it. The button repeats the position and size AddScreen
    // uses for the title, so the two have to be moved together.
    admin.color = {1, 1, 1, 0};
    ui.adminButton = &admin;

    Widget& fps = AddRow(card, "frameRateRow", "FrameRate", kFirstRowBelowToggles);
    auto& dropdown = fps.AddChild<platform::Dropdown>(ui.NameOf(ui.fpsDropdown));
    // The box starts at 780 - 24 - 240 = 516 in the row, just past the caption's end at 24 + 470 =
    // 494.
    Place(dropdown, {1.0f, 0.5f}, {1.0f, 0.5f}, {-24, 0}, {240, 96});
    // The dropdown's value is an index into this list, so 1 below means "60".
    dropdown.options = {"30", "60", "120"};
    dropdown.value = 1;  // the scene's choice; the stored rate applies at start all the same
    dropdown.fontSize = 46;
    dropdown.bold = true;
    dropdown.textColor = hud::kWhite;
    dropdown.color = hud::kButtonColor;
    dropdown.cornerRadius = 28;
    dropdown.listColor = {0.2f, 0.24f, 0.4f, 1.0f};
    dropdown.selectedColor = {0.32f, 0.38f, 0.6f, 1.0f};
    // the arrow says the box opens a list
    platform::Image& arrow = dropdown.AddChild<platform::Image>("fpsDropdownArrow");
    Place(arrow, {1.0f, 0.5f}, {1.0f, 0.5f}, {-16, 0}, {48, 48});
    arrow.sprite = platform::GameAssetsDir() + "/ui/arrow_down.png";
    arrow.raycastTarget = false;
    ui.fpsDropdown = &dropdown;

    Widget& language = AddRow(card, "languageRow", "Language", kFirstRowBelowToggles - kRowStep);
    // The caption is an ordinary translation key, so the button shows the new language's name
    // after a change without any code here.
    ui.selectLanguageButton =
        &AddButton(language, ui.NameOf(ui.selectLanguageButton), "CurrentLanguageName",
                   {1.0f, 0.5f}, {1.0f, 0.5f}, {-24, 0}, {300, 100}, nullptr, "");

    AddButtonPair(ui, card, ui.changeNameButton, "ChangeName", ui.changeFlagButton, "ChangeFlag",
                  kFirstRowBelowToggles - 2 * kRowStep - 10);
    // The second pair starts at -600 - 420 - 10 = -1030 and ends at 1150. The close button begins
    // at 1420 - 60 - 120 = 1240, which leaves 90 free between them.
    AddButtonPair(ui, card, ui.rateButton, "RateUs", ui.otherGamesButton, "MoreGames",
                  kFirstRowBelowToggles - 3 * kRowStep - 10);
    ui.settingsCloseButton =
        &AddCloseButton(card, ui.NameOf(ui.settingsCloseButton), "Close", nullptr, "");
}

void BuildLanguageList(UIController& ui, Widget& screen) {
    AddCardOver(ui, screen, ui.SelectLanguageScreen, "LanguageTitle", {900, 1220});
    Panel& card = *ui.SelectLanguageScreen->Find<Panel>("SelectLanguageScreenCard");
    // The index i ties together the button's name, its caption key, its font and its place in the
    // list; CreateSettings uses the same i for the handler and the tick.
    for (int i = 0; i < int(kLanguageNames.size()); ++i) {
        const std::string name = "languageButton" + std::to_string(i);
        Button& b = AddListButton(card, name, "LanguageName" + std::to_string(i), i);
        // each language's own name in its own script, whatever the language in use
        if (Label* caption = b.Find<Label>(name + "Label")) caption->font = kFixedFontOfLanguage[i];
        // the tick at the left marks the language in use
        platform::Image& tick = b.AddChild<platform::Image>(name + "Tick");
        Place(tick, {0.0f, 0.5f}, {0.0f, 0.5f}, {24, 0}, {72, 72});
        tick.sprite = platform::GameAssetsDir() + "/ui/tick.png";
        tick.raycastTarget = false;
        tick.SetActive(false);
    }
    ui.closeSelectLanguageButton =
        &AddCloseButton(card, ui.NameOf(ui.closeSelectLanguageButton), "Close", nullptr, "");
}

void BuildOtherGames(UIController& ui, Widget& screen) {
    AddCardOver(ui, screen, ui.otherGamesScreen, "MoreGamesTitle", {900, 1080});
    Panel& card = *ui.otherGamesScreen->Find<Panel>("otherGamesScreenCard");
    for (int i = 0; i < kOtherGames; ++i)
        AddListButton(card, "otherGameButton" + std::to_string(i), "OtherGame" + std::to_string(i),
                      i);
    ui.closeOtherGamesButton =
        &AddCloseButton(card, ui.NameOf(ui.closeOtherGamesButton), "BackButton", nullptr, "");
}

// A tick at the right of an admin button: hidden until it has something to confirm.
platform::Image& AddTick(UIController& ui, Button& button, platform::Image*& field) {
    platform::Image& tick = Add(ui, button, field);
    // Anchored to the button's right edge by its own left edge, the tick stands outside the
    // button, 24 away from it.
    Place(tick, {1.0f, 0.5f}, {0.0f, 0.5f}, {24, 0}, {96, 96});
    tick.sprite = platform::GameAssetsDir() + "/ui/tick.png";
    tick.raycastTarget = false;
    tick.SetActive(false);
    return tick;
}

void BuildAdminPanel(UIController& ui, Widget& screen) {
    AddCardOver(ui, screen, ui.adminPanel, "AdminTitle", {900, 760});
    Panel& card = *ui.adminPanel->Find<Panel>("adminPanelCard");
    auto adminButton = [&](Button*& field, const char* key, int row) -> Button& {
        // The shift of 60 to the left makes room for the tick: the button's right edge is 220
        // right of the card's middle, and the tick covers 244 to 340, inside the card's half width
        // of 450.
        field = &AddButton(card, ui.NameOf(field), key, {0.5f, 1.0f}, {0.5f, 1.0f},
                           {-60, -190 - kRowStep * float(row)}, {560, 116}, nullptr, "");
        return *field;
    };
    AddTick(ui, adminButton(ui.adminNoAdsButton, "AdminNoAds", 0), ui.adminNoAdsTick);
    AddTick(ui, adminButton(ui.adminAddBuffsButton, "AdminAddBuffs", 1), ui.adminBuffTick);
    ui.adminCloseButton =
        &AddCloseButton(card, ui.NameOf(ui.adminCloseButton), "Close", nullptr, "");
}

// Binds a button to a handler of the settings component.
void Bind(Button* button, std::function<void()> onClick, const std::string& handler) {
    // A null button is skipped, which also covers a path lookup that found nothing or a widget of
    // another type, since dynamic_cast then gives null.
    if (!button) return;
    button->onClick = std::move(onClick);
    button->handlerName = "Settings." + handler;
}

}  // namespace

void BuildSettingsScreen(UIController& ui, Widget& root) {
    Panel* card = nullptr;
    Panel& screen = AddScreen(ui, root, ui.settingsScreen, "SettingsTitle", &card);
    BuildMainCard(ui, *card);
    // Over the card, in the order the back key closes them last to first.
    BuildLanguageList(ui, screen);
    BuildAdminPanel(ui, screen);
    BuildOtherGames(ui, screen);
}

// The handlers bound here capture the component by reference, so they may run only while it
// exists.
Settings& CreateSettings(platform::Scene& scene, UIController& ui, const SettingsLinks& links) {
    auto& s = scene.CreateObject("Settings").AddComponent<Settings>();
    s.settingsScreen = ui.settingsScreen;
    s.fpsDropdown = ui.fpsDropdown;
    s.SelectLanguageScreen = ui.SelectLanguageScreen;
    s.otherGamesScreen = ui.otherGamesScreen;
    s.adminPanel = ui.adminPanel;
    // Same order as the admin panel's rows: no ads first, buffs second.
    s.adminPanelTicks = {ui.adminNoAdsTick, ui.adminBuffTick};
    s.changeNameButton = ui.changeNameButton;
    s.changeFlagButton = ui.changeFlagButton;
    s.adminUnlockCount = 10;
    s.storeDetailsLink = links.storeDetailsLink;
    s.packageId = links.packageId;
    s.otherGamesLinks = links.otherGamesLinks;

    // The new index is not passed on; the component has its own pointer to the dropdown, set
    // above.
    if (ui.fpsDropdown) ui.fpsDropdown->onValueChanged = [&s](int) { s.GetFpsDropdownValue(); };
    Bind(
        ui.adminButton, [&s] { s.OnAdminButtonPressed(); }, "OnAdminButtonPressed");
    Bind(
        ui.selectLanguageButton, [&s] { s.OnSelectLanguageButtonPressed(); },
        "OnSelectLanguageButtonPressed");
    Bind(
        ui.changeNameButton, [&s] { s.OnChangeNameButtonPressed(); }, "OnChangeNameButtonPressed");
    Bind(
        ui.changeFlagButton, [&s] { s.OnChangeFlagButtonPressed(); }, "OnChangeFlagButtonPressed");
    Bind(
        ui.rateButton, [&s] { s.OnRateButtonPressed(); }, "OnRateButtonPressed");
    Bind(
        ui.otherGamesButton, [&s] { s.OnOtherGamesButtonPressed(); }, "OnOtherGamesButtonPressed");
    Bind(
        ui.settingsCloseButton, [&s] { s.OnCloseButtonPressed(false); }, "OnCloseButtonPressed");
    Bind(
        ui.closeSelectLanguageButton, [&s] { s.OnCloseSelectLanguageButtonPressed(); },
        "OnCloseSelectLanguageButtonPressed");
    Bind(
        ui.closeOtherGamesButton, [&s] { s.OnCloseOtherGamesButtonPressed(); },
        "OnCloseOtherGamesButtonPressed");
    Bind(
        ui.adminNoAdsButton, [&s] { s.OnNoAdsButtonPressed(); }, "OnNoAdsButtonPressed");
    Bind(
        ui.adminAddBuffsButton, [&s] { s.OnAdd5BuffButtonPressed(); }, "OnAdd5BuffButtonPressed");
    Bind(
        ui.adminCloseButton, [&s] { s.OnCloseAdminButtonPressed(); }, "OnCloseAdminButtonPressed");
    // Widget names joined by dots, from the settings screen down to the button; the number is
    // added in the loop, as in languageButton2.
    const std::string languageButton =
        "settingsScreen.SelectLanguageScreen.SelectLanguageScreenCard.languageButton";
    for (int i = 0; i < int(kLanguageNames.size()); ++i) {
        const std::string name = languageButton + std::to_string(i);
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        Bind(
            dynamic_cast<Button*>(ui.FindWidget(name)), [&s, i] { s.OnSelectLanguage(i); },
            "OnSelectLanguage(" + std::to_string(i) + ")");
        // Added in loop order, so that the tick at position i belongs to language i. The tick is a
        // child of its button, hence the button's name twice in the path.
        s.languageTicks.push_back(
            ui.FindWidget(name + ".languageButton" + std::to_string(i) + "Tick"));
    }
    const std::string otherGameButton =
        "settingsScreen.otherGamesScreen.otherGamesScreenCard.otherGameButton";
    for (int i = 0; i < kOtherGames; ++i)
        Bind(
            dynamic_cast<Button*>(ui.FindWidget(otherGameButton + std::to_string(i))),
            [&s, i] { s.OnOtherGamesGamesButtonPressed(i); },
            "OnOtherGamesGamesButtonPressed(" + std::to_string(i) + ")");
    return s;
}
