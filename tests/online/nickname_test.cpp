// The player's nickname against the real server: the default made on the first start, and
// what each of the three setters stores, uploads and shows.
#include <gtest/gtest.h>

#include "online/profile_handler.h"
#include "online_fixture.h"
#include "platform/device/device_id.h"
#include "ui/ui_controller.h"

namespace {

class NickName : public OnlineSceneFixture {
  protected:
    ProfileHandler& handler() { return *online().profileHandler; }
    UIController& ui() { return *UIController::Instance; }
    /// The name as every place that shows it has it.
    void ExpectShown(const std::string& name) {
        EXPECT_EQ(ui().nickNameText->text, name);
        EXPECT_EQ(ui().settingsNickNameText->text, name);
        EXPECT_EQ(ui().nickNameInputField->text, name);
    }
};

struct FirstStartCase {
    const char* what;
    std::optional<std::string> stored;  ///< "nick-name" before the start
};

TEST_F(NickName, TheFirstStartMakesUpANameBeforeGoingOnlineAndAStoredOneIsKept) {
    for (const FirstStartCase& c :
         {FirstStartCase{"no name yet", std::nullopt}, FirstStartCase{"a name", "Ada"},
          FirstStartCase{"an empty name", ""}}) {
        SCOPED_TRACE(c.what);
        UseDevice(c.what);
        if (c.stored)
            WithPrefs([&](platform::PreferenceStore& p) { p.SetString("nick-name", *c.stored); });
        Start();  // built and awake, not a frame run: nothing has gone online yet
        const std::string id = platform::DeviceIdentifier(saveDir);  // the one the start made
        const std::string expected = c.stored ? *c.stored : "user_" + id.substr(0, 6);
        EXPECT_EQ(prefs().GetString("nick-name", "?"), expected);
        ExpectShown(expected);
        EXPECT_FALSE(online().LoggedIn());

        ASSERT_TRUE(RecordKnown());
        EXPECT_EQ(online().userId, id);
        EXPECT_EQ(Node()["name"], expected) << "the record is created with it";
    }
}

// Each setter in turn, on from what the one before left.
struct SetterCase {
    const char* what;
    std::function<void(ProfileHandler&, UIController&)> apply;
    std::string shown, stored;
};

TEST_F(NickName, SettersStoreAndUploadButSetNameOnlyShowsForThisRun) {
    Start();
    ASSERT_TRUE(RecordKnown());
    const std::vector<SetterCase> cases = {
        {"SetNickName takes the field",
         [](ProfileHandler& h, UIController& ui) {
             ui.nickNameInputField->text = "Ada";
             h.SetNickName();
         },
         "Ada", "Ada"},
        {"SetNick", [](ProfileHandler& h, UIController&) { h.SetNick("Bo"); }, "Bo", "Bo"},
        {"SetName", [](ProfileHandler& h, UIController&) { h.SetName("Cy"); }, "Cy", "Bo"},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply(handler(), ui());
        ExpectShown(c.shown);
        EXPECT_EQ(handler().NickNameText, c.shown);
        EXPECT_EQ(prefs().GetString("nick-name"), c.stored);
        EXPECT_EQ(Node()["name"], c.stored);
    }
    Start();
    ExpectShown("Bo");
}

}  // namespace
