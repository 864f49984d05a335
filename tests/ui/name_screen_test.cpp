// The change-name screen reached from the settings: typing, the length limit, saving, and how
// the back key and the close button leave it. And the name labels' subscriptions.
#include <gtest/gtest.h>

#include "online/name_updater.h"
#include "online/online_db_manager.h"
#include "support/settings_fixture.h"

namespace {

// Takes a name from keystrokes to storage and display: canvas input fills the field, the confirm
// button writes "nick-name", and labels follow. Each test reads both ends of that path, so a break
// anywhere in it shows. The last test leaves the screen out and drives a hand-wired NameUpdater
// through the profile handler.
class NameScreen : public SettingsFixture {
  protected:
    ProfileHandler& handler() { return *OnlineDbManager::Instance->profileHandler; }
    platform::Widget* Screen() { return ui().changeNameScreen; }
};

TEST_F(NameScreen, TypingANameAndSavingItStoresItAndEveryLabelShowsIt) {
    OpenSettings();
    ASSERT_TRUE(Click(ui().changeNameButton));
    EXPECT_TRUE(Screen()->Shown());
    EXPECT_EQ(ui().nickNameInputField->text, prefs().GetString("nick-name"));

    // The click gives the field the focus, so the keys below reach it. The old name has to go
    // first, or its characters would count towards the limit.
    ASSERT_TRUE(Click(ui().nickNameInputField));
    while (!ui().nickNameInputField->text.empty()) canvas().Backspace();
    canvas().TypeText("Ada <b>Lovelace</b> 1815");
    // "Ada " is 4, "<b>" 3 and "Lovelace" 8, which makes 15, so the sixteenth character is the "<"
    // of the closing tag. The name is left with an opened tag that never closes.
    EXPECT_EQ(ui().nickNameInputField->text, "Ada <b>Lovelace<") << "sixteen characters at most";
    ASSERT_TRUE(Click(ui().changeNameConfirmButton));
    EXPECT_EQ(prefs().GetString("nick-name"), "Ada <b>Lovelace<");
    EXPECT_EQ(ui().nickNameText->text, "Ada <b>Lovelace<");
    EXPECT_EQ(ui().settingsNickNameText->text, "Ada <b>Lovelace<");
    // A label that took "<b>" as markup would drop it from its plain text.
    EXPECT_EQ(ui().nickNameText->PlainText(), "Ada <b>Lovelace<") << "shown as typed";
}

// What would cut, break or turn a row around never reaches the name: taken out as it is typed,
// and out of a name set by the game too.
TEST_F(NameScreen, CharactersThatBreakRowsAreTakenOutAsTheyAreTyped) {
    OpenSettings();
    ASSERT_TRUE(Click(ui().changeNameButton));
    ASSERT_TRUE(Click(ui().nickNameInputField));
    while (!ui().nickNameInputField->text.empty()) canvas().Backspace();
    // "\xc3\xab" (ë) and "\xc2\x85" (a control character) are both two bytes long, yet only the
    // first may stay, so the filter has to judge whole characters and not bytes.
    for (const std::string& typed :
         {std::string("Zo"), std::string("\u202e"), std::string("\xc3\xab"), std::string("\u2066"),
          std::string("\u200f"), std::string("\xc2\x85"), std::string(" \u65e5")})
        canvas().TypeText(typed);
    EXPECT_EQ(ui().nickNameInputField->text, "Zo\xc3\xab \u65e5");
    ASSERT_TRUE(Click(ui().changeNameConfirmButton));
    EXPECT_EQ(prefs().GetString("nick-name"), "Zo\xc3\xab \u65e5");

    // The length is needed because the text holds a zero byte, where a plain literal would end
    // after "A". The direction mark takes three bytes: 5 + 3 + 1 = 9.
    handler().SetNick(std::string("A\0B\nC\u202eD", 9));
    EXPECT_EQ(prefs().GetString("nick-name"), "ABCD");
    EXPECT_EQ(ui().nickNameText->text, "ABCD");
}

TEST_F(NameScreen, TheBackKeyClosesOnlyTheNameScreenAndTheCloseButtonClosesIt) {
    OpenSettings();
    ASSERT_TRUE(Click(ui().changeNameButton));
    BackKey();
    EXPECT_FALSE(Screen()->ActiveSelf());
    EXPECT_TRUE(ui().settingsScreen->Shown());
    BackKey();
    EXPECT_FALSE(ui().settingsScreen->Shown());

    OpenSettings();
    ASSERT_TRUE(Click(ui().changeNameButton));
    ASSERT_TRUE(Click(ui().closeChangeNameButton));
    EXPECT_FALSE(Screen()->ActiveSelf());
    EXPECT_TRUE(ui().settingsScreen->Shown());
}

TEST_F(NameScreen, ALabelMadeLaterShowsTheNameAtOnceAndAGoneOneIsNoLongerTold) {
    handler().SetName("Ada");
    platform::Label label;
    platform::GameObject* object = nullptr;
    {
        platform::Scene::Construction wiring(*scene);  // it wakes once wired
        object = &scene->CreateObject("NameUpdater.late");
        auto& updater = object->AddComponent<NameUpdater>();
        updater.Handler = &handler();
        updater.NickNameText = &label;
    }
    // No name was set since the wiring, so the updater must have fetched the current one when it
    // woke.
    EXPECT_EQ(label.text, "Ada");
    handler().SetName("Bo");
    EXPECT_EQ(label.text, "Bo");
    object->Destroy();
    // The frame lets the destruction take effect before the next name goes out.
    Frames(1);
    handler().SetName("Cy");
    // An updater still subscribed would have written "Cy" here.
    EXPECT_EQ(label.text, "Bo");
    EXPECT_EQ(ui().nickNameText->text, "Cy");
}

}  // namespace
