#include "scene/flag_screen_builder.h"

#include <cstdio>

#include "online/country_table.h"
#include "online/flag_listener.h"
#include "online/flag_sprites.h"
#include "online/online_db_manager.h"
#include "scene/hud_widgets.h"
#include "ui/input_hint.h"

using platform::Button;
using platform::Image;
using platform::Label;
using platform::Panel;
using platform::Widget;

namespace {

constexpr glm::vec2 kCardSize{900, 1500};
constexpr float kListWidth = 780;
// Between the search field and the close button, with room for a row that scrolls half out
// (a row partly inside the list is drawn whole).
constexpr float kListTop = -300;
constexpr float kListHeight = 960;
// An entry fills its 100 of the list but for a gap that keeps the rows apart.
constexpr glm::vec2 kEntrySize{kListWidth - 20, FlagDecider::kEntryStep - 10};
// The sprites are 4:3.
constexpr glm::vec2 kEntryFlagSize{88, 66};
constexpr glm::vec2 kButtonFlagSize{72, 54};

// The images of the flag table: "flag_" and the three digits of the index make the 8-character
// prefix, the country's English name follows.
std::vector<FlagImage> FlagImages(const std::vector<Country>& countries) {
    std::vector<FlagImage> images;
    for (int i = 0; i < kFlagCount; ++i) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "flag_%03d", i);
        const std::string name = i < int(countries.size()) ? countries[size_t(i)].name : "";
        images.push_back({prefix + name, FlagSprite(i)});
    }
    return images;
}

// The entry template: a row with the flag at the left and the country's name after it, its
// text in the font the hint label was given (run-time labels copy theirs from a template).
FlagEntryTemplate EntryTemplate(const Label& fontFrom) {
    return [&fontFrom](Widget& container, const std::string& name) -> Button& {
        Button& entry = container.AddChild<Button>(name);
        hud::Place(entry, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kEntrySize);
        entry.color = hud::kButtonColor;
        entry.cornerRadius = 20;
        Image& flag = entry.AddChild<Image>("FlagImage");
        hud::Place(flag, {0.0f, 0.5f}, {0.0f, 0.5f}, {18, 0}, kEntryFlagSize);
        flag.raycastTarget = false;
        Label& text = hud::AddGameText(entry, "FlagText", "", 42);
        hud::Place(text, {0.0f, 0.5f}, {0.0f, 0.5f}, {130, 0}, {kEntrySize.x - 150, 80});
        text.align = platform::TextAlign::Left;
        text.bold = false;
        text.font = fontFrom.font;
        text.raycastTarget = false;
        return entry;
    };
}

// The search field under the title, with a hint that shows while nothing is typed.
platform::InputField& AddSearchField(platform::Scene& scene, Panel& card) {
    auto& field = card.AddChild<platform::InputField>("FlagsInputField");
    hud::Place(field, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -150}, {kListWidth, 100});
    field.color = {1, 1, 1, 0.92f};
    field.cornerRadius = 24;
    field.fontSize = 46;
    field.textColor = {0.1f, 0.12f, 0.2f, 1};
    field.characterLimit = 40;
    Label& hint =
        hud::AddLabel(field, "flagSearchHint", "SearchCountry", 42, {0.35f, 0.38f, 0.48f, 1});
    hud::Stretch(hint);
    hint.sizeDelta = {-40, 0};
    hint.align = platform::TextAlign::Left;
    hint.bold = false;
    hint.outlineColor = {0, 0, 0, 0};  // grey on the white field needs no shadow to be read
    hint.raycastTarget = false;
    auto& shows = scene.CreateObject("FlagSearchHint").AddComponent<InputHint>();
    shows.field = &field;
    shows.hint = &hint;
    return field;
}

platform::ScrollView& AddList(Panel& card) {
    auto& scroll = card.AddChild<platform::ScrollView>("flagScroll");
    hud::Place(scroll, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, kListTop}, {kListWidth, kListHeight});
    scroll.color = {0, 0, 0, 0.18f};
    scroll.cornerRadius = 24;
    Widget& container = scroll.AddChild<Widget>("FlagContainer");
    container.anchorMin = {0.0f, 1.0f};
    container.anchorMax = {1.0f, 1.0f};
    container.pivot = {0.5f, 1.0f};
    container.anchoredPosition = {0, 0};
    container.sizeDelta = {0, FlagDecider::kBuiltHeight};
    return scroll;
}

// The player's flag at the left of the settings' flag button, its caption moved aside.
void AddPlayerFlag(platform::Scene& scene, Button& button) {
    Image& flag = button.AddChild<Image>("playerFlagImage");
    hud::Place(flag, {0.0f, 0.5f}, {0.0f, 0.5f}, {22, 0}, kButtonFlagSize);
    flag.raycastTarget = false;
    if (Label* caption = button.Find<Label>(button.name + "Label")) {
        caption->anchoredPosition = {kButtonFlagSize.x / 2 + 12, 0};
        caption->sizeDelta = {-kButtonFlagSize.x - 48, 0};
    }
    auto& listener = scene.CreateObject("PlayerFlagListener").AddComponent<FlagListener>();
    listener.image = &flag;
    listener.IsPlayer = true;
}

}  // namespace

FlagDecider& BuildFlagScreen(platform::Scene& scene, UIController& ui, Settings& settings,
                             const FlagSetup& setup) {
    Panel* card = nullptr;
    Panel& screen =
        hud::AddScreen(*ui.settingsScreen, "changeFlagScreen", "ChangeFlagTitle", &card);
    card->sizeDelta = kCardSize;
    platform::InputField& field = AddSearchField(scene, *card);
    platform::ScrollView& scroll = AddList(*card);
    hud::AddCloseButton(
        *card, "closeFlagButton", "Close", [&settings] { settings.OnCloseFlagButtonPressed(); },
        "Settings.OnCloseFlagButtonPressed");

    const std::vector<Country> countries = LoadCountries(setup.dataDir + "/countries.txt");
    auto& decider = scene.CreateObject("FlagDecider").AddComponent<FlagDecider>();
    decider.CountryFlags = FlagImages(countries);
    for (const Country& c : countries) decider.countryCodes.push_back(c.code);
    decider.FlagsInputField = &field;
    decider.FlagPanel = &screen;
    decider.FlagContainer = scroll.Find("FlagContainer");
    decider.FlagObj = EntryTemplate(*field.Find<Label>("flagSearchHint"));
    decider.config = setup.config;
    decider.online = setup.online;
    decider.systemLocale = setup.systemLocale;
    if (OnlineDbManager* records = OnlineDbManager::Instance) records->FlagController = &decider;

    // Opening the screen starts from the whole list, with no search.
    if (ui.changeFlagButton) {
        ui.changeFlagButton->onClick = [&settings, &decider] {
            settings.OnChangeFlagButtonPressed();
            decider.OpeningFunction();
        };
        ui.changeFlagButton->handlerName =
            "Settings.OnChangeFlagButtonPressed; FlagDecider.OpeningFunction";
        AddPlayerFlag(scene, *ui.changeFlagButton);
    }
    settings.SetProfileScreens(settings.changeNameScreen, &screen);
    return decider;
}
