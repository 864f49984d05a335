// The translation tables, the current language and its subscribers.

#include <fstream>

#include <gtest/gtest.h>

#include "platform/localization/localization.h"
#include "platform/log/log.h"

namespace platform {
namespace {

// Covers the three cases of a lookup: Close has both languages, Rate has an empty Turkish text,
// and Only has no English one.
const char* kTables = R"({
  "languages": ["English", "Turkish"],
  "texts": {
    "Close": {"English": "Close", "Turkish": "Kapat"},
    "Rate": {"English": "Rate us", "Turkish": ""},
    "Only": {"Turkish": "Sadece"}
  }
})";

class LocalizationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetEcho(false);
        // The tables, the language and the subscribers are static and outlive a test, so they are
        // cleared before and after each one.
        Localization::Reset();
        Log::TakeRecent();
    }
    void TearDown() override { Localization::Reset(); }
};

// Reading the log also empties it, even when the line is found early. A second call therefore sees
// just what was logged in between, and two parts of the same batch cannot be checked with two
// calls.
bool Logged(const std::string& part) {
    for (const std::string& line : Log::TakeRecent())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST_F(LocalizationTest, TranslatesIntoTheCurrentLanguageAndFallsBackToEnglishThenTheKey) {
    ASSERT_TRUE(Localization::LoadTablesFromText(kTables, "test"));
    EXPECT_EQ(Localization::CurrentLanguage(), "English");
    EXPECT_EQ(Localization::Translate("Close"), "Close");
    Localization::SetCurrentLanguage("Turkish");
    EXPECT_EQ(Localization::Translate("Close"), "Kapat");
    EXPECT_EQ(Localization::Translate("Only"), "Sadece");
    // Drops what was logged so far, so the next check can match just the lookup of Rate.
    Log::TakeRecent();
    // an empty text counts as missing
    EXPECT_EQ(Localization::Translate("Rate"), "Rate us");
    EXPECT_TRUE(Logged("no text for \"Rate\" in Turkish; showing the English text"));
    EXPECT_EQ(Localization::Translate("Nothing"), "Nothing");
    EXPECT_TRUE(Logged("showing the key"));
    // reported once per key and language, not at every relabel
    EXPECT_EQ(Localization::Translate("Nothing"), "Nothing");
    // The check before emptied the log, so a second report of the same key would be found here.
    EXPECT_FALSE(Logged("Nothing"));
    // a name without texts is allowed and falls back
    Localization::SetCurrentLanguage("Klingon");
    EXPECT_EQ(Localization::Translate("Close"), "Close");
    // A language given as an argument applies to this lookup alone. Only has a Turkish text, but
    // the fallback goes from English straight to the key and does not try other languages.
    EXPECT_EQ(Localization::Translate("Only", "English"), "Only");

    EXPECT_TRUE(Localization::HasText("Close", "Turkish"));
    // Asks about this very language without any fallback, and an empty text counts as none.
    EXPECT_FALSE(Localization::HasText("Rate", "Turkish"));
    EXPECT_EQ(Localization::Languages(), (std::vector<std::string>{"English", "Turkish"}));
    // The keys come back sorted, not in the order of the file, where Rate stands before Only.
    EXPECT_EQ(Localization::Keys(), (std::vector<std::string>{"Close", "Only", "Rate"}));
}

TEST_F(LocalizationTest, DamagedTablesAreLoggedAndKeepWhatCouldBeRead) {
    // The text breaks off inside an array, so nothing can be read. The lookup below still works
    // and shows the key.
    EXPECT_FALSE(Localization::LoadTablesFromText("{\"texts\": [", "broken.json"));
    EXPECT_TRUE(Logged("damaged table broken.json"));
    EXPECT_TRUE(Localization::Keys().empty());
    EXPECT_EQ(Localization::Translate("Close"), "Close");

    // Read as far as possible: A keeps its English text and loses the number, B is dropped because
    // it is no table of languages, and C is whole. The result is false all the same, so false does
    // not mean that the tables are empty.
    EXPECT_FALSE(Localization::LoadTablesFromText(
        R"({"texts": {"A": {"English": "a", "Turkish": 3}, "B": "b", "C": {"English": "c"}}})",
        "mixed.json"));
    EXPECT_TRUE(Logged("\"A\" in Turkish is not a text"));
    EXPECT_EQ(Localization::Keys(), (std::vector<std::string>{"A", "C"}));

    EXPECT_FALSE(Localization::LoadTables("/nonexistent/localization.json"));
    EXPECT_TRUE(Logged("cannot read /nonexistent/localization.json"));
    // A and C from the load before are gone: a file that cannot be read leaves empty tables, not
    // the old ones.
    EXPECT_TRUE(Localization::Keys().empty());
}

TEST_F(LocalizationTest, ReadsTheTablesFromAFile) {
    const std::string path = ::testing::TempDir() + "/localization_test.json";
    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(path) << kTables;
    EXPECT_TRUE(Localization::LoadTables(path));
    EXPECT_EQ(Localization::Translate("Close", "Turkish"), "Kapat");
}

TEST_F(LocalizationTest, EveryChangeNotifiesTheSubscribersInOrderUntilTheyLeave) {
    std::vector<std::string> heard;
    const auto first =
        Localization::Subscribe([&](const std::string& l) { heard.push_back("1" + l); });
    // The id is not kept, so this subscriber stays until TearDown resets everything.
    Localization::Subscribe([&](const std::string& l) { heard.push_back("2" + l); });
    Localization::SetCurrentLanguage("Korean");
    Localization::SetCurrentLanguage("Korean");  // the same name still asks for a relabel
    EXPECT_EQ(heard, (std::vector<std::string>{"1Korean", "2Korean", "1Korean", "2Korean"}));
    Localization::Unsubscribe(first);
    Localization::Unsubscribe(first);  // twice is harmless
    heard.clear();
    Localization::SetCurrentLanguage("Japanese");
    EXPECT_EQ(heard, (std::vector<std::string>{"2Japanese"}));
    EXPECT_EQ(Localization::SubscriberCount(), 1u);
}

TEST_F(LocalizationTest, AnIdFromBeforeAResetNeverRemovesANewSubscriber) {
    // If ids started over after a reset, this one would equal the id of the subscriber added
    // below, and removing it would silence the wrong one: calls would be 0.
    const auto old = Localization::Subscribe([](const std::string&) {});
    Localization::Reset();
    int calls = 0;
    Localization::Subscribe([&](const std::string&) { ++calls; });
    Localization::Unsubscribe(old);
    Localization::SetCurrentLanguage("Turkish");
    EXPECT_EQ(calls, 1);
}

TEST_F(LocalizationTest, ASubscriberRemovedDuringANotificationIsNotCalledAfterwards) {
    Localization::SubscriptionId second = 0;
    int secondCalls = 0;
    // Captures second by reference, since the id is not known yet. By the time of the notification
    // it holds the real one.
    Localization::Subscribe([&](const std::string&) { Localization::Unsubscribe(second); });
    second = Localization::Subscribe([&](const std::string&) { ++secondCalls; });
    Localization::SetCurrentLanguage("Spanish");
    // Subscribers are called in the order they joined, so the first removes the second before its
    // turn in the same round.
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(Localization::CurrentLanguage(), "Spanish");
}

}  // namespace
}  // namespace platform
