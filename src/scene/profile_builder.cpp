/*
 * Builds the screen where the player changes the nickname, then connects it in a second step.
 * BuildNameScreen makes the widgets and stores them in the controller's fields; CreateProfile
 * reads those fields, so it has to run afterwards. In between, the two buttons have no handler,
 * because the objects they call come in with CreateProfile.
 */
#include "scene/profile_builder.h"

#include "online/name_updater.h"
#include "scene/hud_widgets.h"

using platform::Label;
using platform::Panel;

namespace {

using hud::Add;
using hud::AddButton;
using hud::AddCloseButton;
using hud::AddGameText;
using hud::AddLabel;
using hud::AddScreen;
using hud::Place;

// Long enough for a name, short enough for a leaderboard row.
constexpr int kNickNameLimit = 16;

void AddNameUpdater(platform::Scene& scene, ProfileHandler& handler, Label* label) {
    if (!label) return;
    // The label's name is part of the object's name, so the updaters of the two name labels can be
    // told apart.
    auto& updater = scene.CreateObject("NameUpdater." + label->name).AddComponent<NameUpdater>();
    updater.Handler = &handler;
    updater.NickNameText = label;
}

}  // namespace

void BuildNameScreen(UIController& ui) {
    // The card is looked up by name and used at once, so BuildSettingsScreen must have run before
    // this.
    Panel* settingsCard = ui.settingsScreen->Find<Panel>("settingsScreenCard");
    // under the rate and other-games buttons, above the close button
    ui.settingsNickNameText =
        &AddGameText(*settingsCard, ui.NameOf(ui.settingsNickNameText), "", 40, hud::kSoftWhite);
    // The rate and other-games pair starts 1030 below the card's top and is 120 tall, so it ends
    // at 1150; this line starts 12 below that and ends at 1226.
    Place(*ui.settingsNickNameText, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -1162}, {780, 64});

    Panel* card = nullptr;
    AddScreen(ui, *ui.settingsScreen, ui.changeNameScreen, "ChangeNameTitle", &card);
    card->sizeDelta = {900, 980};
    card->color.a = 1.0f;  // the settings card under it does not show through
    Label& seenAs = AddLabel(*card, "nickNameCaption", "NickNameCaption", 40, hud::kSoftWhite);
    Place(seenAs, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -180}, {800, 60});
    ui.nickNameText = &AddGameText(*card, ui.NameOf(ui.nickNameText), "", 60);
    Place(*ui.nickNameText, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -245}, {800, 90});

    Label& typeNew =
        AddLabel(*card, "newNickNameCaption", "NewNickNameCaption", 40, hud::kSoftWhite);
    Place(typeNew, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -385}, {800, 60});
    platform::InputField& field = Add(ui, *card, ui.nickNameInputField);
    Place(field, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -455}, {700, 120});
    field.color = {1.0f, 1.0f, 1.0f, 0.95f};
    field.cornerRadius = 24;
    field.textColor = {0.1f, 0.12f, 0.2f, 1.0f};
    field.fontSize = 52;
    field.align = platform::TextAlign::Center;
    field.characterLimit = kNickNameLimit;

    // The bottom edge is 220 above the card's bottom and the button is 130 tall, so its top is 980
    // - 350 = 630 below the card's top, 55 under the input field, which ends at 575.
    ui.changeNameConfirmButton =
        &AddButton(*card, ui.NameOf(ui.changeNameConfirmButton), "ChangeNameConfirm", {0.5f, 0.0f},
                   {0.5f, 0.0f}, {0, 220}, {420, 130}, nullptr, "");
    ui.changeNameConfirmButton->color = hud::kGoColor;
    ui.closeChangeNameButton =
        &AddCloseButton(*card, ui.NameOf(ui.closeChangeNameButton), "Close", nullptr, "");
}

ProfileHandler& CreateProfile(platform::Scene& scene, UIController& ui, Settings& settings,
                              OnlineDbManager& online, const std::string& saveDir) {
    auto& handler = ui.gameObject().AddComponent<ProfileHandler>();
    handler.NickNameInputField = ui.nickNameInputField;
    handler.dataDir = saveDir;
    online.profileHandler = &handler;
    AddNameUpdater(scene, handler, ui.nickNameText);
    AddNameUpdater(scene, handler, ui.settingsNickNameText);

    if (ui.changeNameConfirmButton) {
        // The lambda keeps a reference, so the handler must live as long as the button can be
        // pressed.
        ui.changeNameConfirmButton->onClick = [&handler] { handler.SetNickName(); };
        ui.changeNameConfirmButton->handlerName = "ProfileHandler.SetNickName";
    }
    if (ui.closeChangeNameButton) {
        ui.closeChangeNameButton->onClick = [&settings] { settings.OnCloseNameButtonPressed(); };
        ui.closeChangeNameButton->handlerName = "Settings.OnCloseNameButtonPressed";
    }
    // SetProfileScreens takes both screens, so the flag screen already there is passed back in to
    // keep it.
    settings.SetProfileScreens(ui.changeNameScreen, settings.changeFlagScreen);
    return handler;
}
