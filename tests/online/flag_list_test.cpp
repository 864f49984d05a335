// The flag list of the change-flag screen, offline: the country of the first start from the
// desktop's region, the search, and choosing an entry.
#include <algorithm>

#include <gtest/gtest.h>

#include "online/flag_decider.h"
#include "online/flag_sprites.h"
#include "support/settings_fixture.h"

namespace {

// Exercises the change-flag screen with no server: rebuilding the scene under a chosen locale or
// stored flag covers the first start, and real clicks and typed text cover the list. The decider
// owns the entries, and a search switches them on or off and moves those that remain together.
// Layout is therefore checked by position as well as by name. Locale and stored values must be set
// before Build, because the scene reads them as it starts.
class FlagList : public SettingsFixture {
  protected:
    FlagDecider& decider() const { return *FlagDecider::Instance; }
    platform::Image& playerFlag() const {
        // Found anew each time, as Build replaces the button and its image.
        return *ui().changeFlagButton->Find<platform::Image>("playerFlagImage");
    }
    platform::Panel& flagScreen() const { return *settings().changeFlagScreen; }

    void OpenFlagScreen() {
        OpenSettings();
        // Needs the settings screen open, since the button lies on it.
        ASSERT_TRUE(Click(ui().changeFlagButton));
        ASSERT_TRUE(flagScreen().Shown());
    }
    /// Types into the search field as a player would.
    void Type(const std::string& text) {
        // The click gives the field the focus, without which the text would go nowhere. It does
        // not empty the field, so a test erases an old search before it types the next.
        ASSERT_TRUE(Click(decider().FlagsInputField));
        canvas().TypeText(text);
        Frames(1);
    }
    // Removes from the end, one character a time, so n must cover all that was typed for the field
    // to end up empty.
    void Erase(int n) {
        for (int i = 0; i < n; ++i) canvas().Backspace();
        Frames(1);
    }
    /// The entries shown, top first.
    std::vector<const FlagInfo*> Shown() const {
        std::vector<const FlagInfo*> out;
        for (const auto& info : decider().CountryObjs)
            if (info->entry->ActiveSelf()) out.push_back(info.get());
        // Sorted by height rather than taken in list order, so that ExpectPackedFrom can compare
        // what the player sees with the flag numbers.
        std::stable_sort(out.begin(), out.end(), [](const FlagInfo* a, const FlagInfo* b) {
            return a->entry->anchoredPosition.y > b->entry->anchoredPosition.y;
        });
        return out;
    }
    std::vector<std::string> ShownNames() const {
        std::vector<std::string> names;
        for (const FlagInfo* info : Shown()) names.push_back(info->CountryName);
        return names;
    }
    float ContentHeight() const { return decider().FlagContainer->sizeDelta.y; }
    /// Shown entries stand 100 apart in index order, the first one `top` above the centre.
    void ExpectPackedFrom(float top) const {
        const std::vector<const FlagInfo*> shown = Shown();
        for (size_t i = 0; i < shown.size(); ++i) {
            // With top 9100 the entries stand at 9100, 9000 and so on, and the last of 183 at 9100
            // - 18200 = -9100, the same distance below the centre.
            EXPECT_FLOAT_EQ(shown[i]->entry->anchoredPosition.y, top - 100.0f * float(i));
            // The first entry has none above it to compare with.
            if (i) {
                EXPECT_LT(shown[i - 1]->FlagNumber, shown[i]->FlagNumber);
            }
        }
    }
};

// A locale with the flag and country code that a first start should take from it.
struct RegionCase {
    const char* locale;
    int flag;
    const char* code;
};

TEST_F(FlagList, TheFirstStartOfflineTakesTheDesktopsRegion) {
    // 183 stands for two results here: Hong Kong's own flag, and the default when the locale names
    // no region. Only the code tells them apart.
    for (const RegionCase c :
         {RegionCase{"de_DE.UTF-8", 58, "DE"}, RegionCase{"tr_TR.UTF-8", 169, "TR"},
          RegionCase{"zh_HK.UTF-8", 183, "HK"}, RegionCase{"C.UTF-8", 183, ""}}) {
        SCOPED_TRACE(c.locale);
        systemLocale = c.locale;
        Build();
        Frames(2);
        EXPECT_EQ(prefs().GetInt("PLAYER_FLAG", -1), c.flag);
        // The fallback "-" matches no case, so a key that was never written fails here.
        EXPECT_EQ(prefs().GetString("Country_Code", "-"), c.code);
        EXPECT_EQ(decider().FlagNumber, c.flag);
        EXPECT_EQ(GameController::countryCode, c.code);
        EXPECT_EQ(playerFlag().sprite, FlagSprite(c.flag)) << "the settings show the new flag";
        const std::vector<std::string> log = platform::Log::TakeRecent();
        EXPECT_NE(std::find(log.begin(), log.end(), "Flag Number: " + std::to_string(c.flag)),
                  log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), std::string("Country Code: ") + c.code),
                  log.end());
    }
}

TEST_F(FlagList, AStoredFlagIsShownAndNoCountryIsDetected) {
    // 183 is the highest valid flag; 999 and -4 lie outside the range and are shown as 183. Being
    // stored is enough to stop the detection, valid or not.
    for (const int stored : {55, 183, 999, -4}) {
        SCOPED_TRACE(stored);
        auto store = std::make_unique<platform::PreferenceStore>(":memory:");
        store->SetInt("PLAYER_FLAG", stored);
        systemLocale = "de_DE.UTF-8";
        Build(std::move(store));
        Frames(2);
        const int shown = stored >= 0 && stored <= 183 ? stored : 183;
        EXPECT_EQ(decider().FlagNumber, shown);
        EXPECT_EQ(playerFlag().sprite, FlagSprite(shown));
        EXPECT_FALSE(prefs().HasKey("Country_Code")) << "no detection ran";
    }
}

TEST_F(FlagList, TheListHoldsEveryCountryInIndexOrder) {
    OpenFlagScreen();
    // The entries have the numbers 0 to 182. Flag 183 exists as a picture but has no entry of its
    // own.
    ASSERT_EQ(decider().CountryObjs.size(), 183u);
    EXPECT_EQ(Shown().size(), 183u);
    // The unsearched list is centred: half of 183 × 100 is 9150, less half an entry gives 9100.
    ExpectPackedFrom(9100);
    // One hundred for each entry and one hundred more: 183 × 100 + 100.
    EXPECT_FLOAT_EQ(ContentHeight(), 18400);
    const FlagInfo& germany = *decider().CountryObjs[58];
    EXPECT_EQ(germany.CountryName, "Germany");
    EXPECT_EQ(germany.FlagText->text, "Germany");
    EXPECT_EQ(germany.FlagImage->sprite, FlagSprite(58));
    EXPECT_EQ(decider().CountryObjs[169]->CountryName, "Türkiye");
    EXPECT_EQ(decider().CountryObjs[182]->CountryName, "Zimbabwe");
}

TEST_F(FlagList, TwoLettersInEitherOrderMatchEveryNameHoldingBoth) {
    OpenFlagScreen();
    for (const char* search : {"an", "na", "NA"}) {
        SCOPED_TRACE(search);
        Type(search);
        const std::vector<std::string> names = ShownNames();
        for (const char* name : {"Iran", "France", "Japan", "Afghanistan", "Germany"})
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        // Each of these lacks at least one of the letters: Chad and Mali have no n, Yemen and
        // Sweden no a, Peru neither.
        for (const char* name : {"Chad", "Peru", "Yemen", "Mali", "Sweden"})
            EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
        const int n = int(names.size());
        // A search starts half an entry higher than the full list: 40 matches would begin at 2000,
        // not 1950, in a content 4100 high.
        ExpectPackedFrom(float(n * 100 / 2));
        EXPECT_FLOAT_EQ(ContentHeight(), float(n * 100 + 100));
        // The next search must start from an empty field, or its letters would add to these two.
        Erase(2);
    }
}

struct SearchCase {
    const char* locale;
    const char* search;
    std::vector<std::string> shown;   // among those shown
    std::vector<std::string> hidden;  // among those hidden
};

TEST_F(FlagList, EachLetterCountsAsOftenAsTypedInTheCulturesCase) {
    // Letters are counted, not looked for in sequence. "nn" needs two of them anywhere, so Finland
    // passes and Japan, with one, does not. The space in "a a" counts too: Canada has three a's
    // but no space. An ü is not matched by a plain u.
    const SearchCase cases[] = {
        {"en_US.UTF-8",
         "nn",
         {"Finland", "Indonesia", "Bosnia and Herzegovina"},
         {"Iran", "Japan"}},
        {"en_US.UTF-8", "a a", {"Saudi Arabia", "Costa Rica"}, {"Canada", "Bahamas"}},
        {"en_US.UTF-8", "i", {"Iran", "India", "Italy"}, {"Chad"}},
        // Turkish pairs I with ı: "Iran" folds to "ıran" and holds no i
        {"tr_TR.UTF-8", "i", {"India", "Fiji"}, {"Iran", "Italy", "Iraq"}},
        {"en_US.UTF-8", "ü", {"Türkiye"}, {"Turkmenistan"}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " \"" + c.search + "\"");
        // Upper and lower case follow the locale the scene was built with, so each case needs its
        // own build.
        systemLocale = c.locale;
        Build();
        Frames(1);
        OpenFlagScreen();
        Type(c.search);
        const std::vector<std::string> names = ShownNames();
        for (const std::string& name : c.shown)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        for (const std::string& name : c.hidden)
            EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
}

TEST_F(FlagList, ASearchNothingHoldsHidesEveryEntryAndClearingShowsThemAll) {
    OpenFlagScreen();
    Type("7");
    EXPECT_TRUE(Shown().empty());
    // With no match the content keeps the full list's height instead of shrinking to the 100 the
    // formula would give.
    EXPECT_FLOAT_EQ(ContentHeight(), 18400);
    Erase(1);
    EXPECT_EQ(Shown().size(), 183u);
    ExpectPackedFrom(9150);  // all 183 match the empty text
    EXPECT_FLOAT_EQ(ContentHeight(), 18400);
    // reopening starts without the search, whatever was typed
    Type("xq");
    settings().OnCloseFlagButtonPressed();
    // Closing the list leaves the settings card open, so the button can be clicked again straight
    // away.
    ASSERT_TRUE(Click(ui().changeFlagButton));
    EXPECT_EQ(decider().FlagsInputField->text, "");
    EXPECT_EQ(Shown().size(), 183u);
    // Back at 9100, not 9150: opening lays the list out afresh and does not run an empty search.
    ExpectPackedFrom(9100);
}

TEST_F(FlagList, ChoosingAnEntryStoresItShowsItAndClosesTheList) {
    OpenFlagScreen();
    Type("japa");
    // Being the only entry left makes the click on the front one below certain to hit Japan.
    ASSERT_EQ(ShownNames(), std::vector<std::string>{"Japan"});
    ASSERT_TRUE(Click(Shown().front()->entry));
    // The choice is stored on the click itself, with no separate confirmation.
    EXPECT_EQ(prefs().GetInt("PLAYER_FLAG", -1), 77);
    EXPECT_EQ(decider().FlagNumber, 77);
    EXPECT_EQ(playerFlag().sprite, FlagSprite(77));
    EXPECT_FALSE(flagScreen().Shown());
    EXPECT_TRUE(settings().settingsScreen->Shown()) << "back on the settings card";
}

}  // namespace
