// The ad configuration: the forms of the key and the ids, the settings of the test ads, and
// what a damaged file leaves (never a secret in the log).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads/ad_config.h"
#include "platform/log/log.h"

namespace platform::ads {
namespace {

using testing::HasSubstr;
using testing::Not;

// 26 + 26 + 10 + 2 characters use the whole alphabet of a key once, and 22 more bring it to 86.
const std::string kKey =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-abcdefghijklmnopqrstuv";

// Builds the file's text by joining strings with no escaping, so key and banner must not hold
// quotes or backslashes. The extra text goes in just before the last brace and therefore has to
// start with its own comma.
std::string Config(const std::string& key, const std::string& banner,
                   const std::string& extra = "") {
    return R"({"ad_platform":"Ours","sdk_key":")" + key + R"(",)" + R"("android":{"banner":")" +
           banner + R"(","interstitial":"0123456789abcdef","rewarded":"fedcba9876543210"},)" +
           R"("ios":{"banner":"1111111111111111","interstitial":"2222222222222222",)" +
           R"("rewarded":"3333333333333333"})" + extra + "}";
}

class AdConfigTest : public testing::Test {
  protected:
    AdConfigTest() {
        Log::SetEcho(false);
        // Taking the lines empties the log, so the tests can count exactly what their own parsing
        // writes.
        Log::TakeRecent();
    }
};

TEST_F(AdConfigTest, AWellFormedConfigurationIsReadWhole) {
    ASSERT_EQ(kKey.size(), 86u);
    const AdConfig c =
        ParseAdConfig(Config(kKey, "00000000000000aa",
                             R"(,"test_ads":{"load_seconds":2,"fill_rate":0.25,)"
                             R"("rewarded_seconds":4,"revenue_usd":{"rewarded":0.5}})"),
                      "ads.json");
    EXPECT_EQ(c.sdkKey, kKey);
    EXPECT_EQ(c.platformName, "Ours");
    EXPECT_EQ(c.android.banner, "00000000000000aa");
    EXPECT_EQ(c.android.rewarded, "fedcba9876543210");
    EXPECT_EQ(c.ios.interstitial, "2222222222222222");
    EXPECT_EQ(c.test.loadSeconds, 2.0);
    EXPECT_EQ(c.test.fillRate, 0.25);
    EXPECT_EQ(c.test.rewardedSeconds, 4.0);
    EXPECT_EQ(c.test.rewardedRevenue, 0.5);
    // The file above does not mention this setting, so it must keep the default of a fresh
    // TestAdSettings.
    EXPECT_EQ(c.test.interstitialClosableAfter, TestAdSettings{}.interstitialClosableAfter);
    EXPECT_TRUE(Log::TakeRecent().empty());
}

// One case with a single wrong value: either the key or the banner id is malformed and the other
// is good, which is how the test tells them apart.
struct BadSecret {
    std::string key;
    std::string banner;
    const char* named;  // the entry the log line names
};

class BadSecretTest : public AdConfigTest, public testing::WithParamInterface<BadSecret> {};

TEST_P(BadSecretTest, AValueOfTheWrongFormIsLeftOutAndTheLogNamesTheEntryButNotTheValue) {
    const BadSecret& bad = GetParam();
    const AdConfig c = ParseAdConfig(Config(bad.key, bad.banner), "ads.json");
    // A key that differs from kKey is the wrong value; otherwise it is the banner. The next check
    // picks the field that must be empty in the same way.
    const std::string wrong = bad.key != kKey ? bad.key : bad.banner;
    EXPECT_EQ(bad.key != kKey ? c.sdkKey : c.android.banner, "");
    EXPECT_EQ(c.android.interstitial, "0123456789abcdef") << "the other entries stay";
    const std::vector<std::string> log = Log::TakeRecent();
    // Exactly one line also proves that the well-formed entries raise no complaint.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr(bad.named));
    EXPECT_THAT(log[0], Not(HasSubstr(wrong)));
}

// The first three cases break the banner id by case, length and digit. The last two break the key:
// one has 85 characters, the other has the full 86 but ends in a plus sign, so its length alone
// would pass.
INSTANTIATE_TEST_SUITE_P(
    Forms, BadSecretTest,
    testing::Values(BadSecret{kKey, "00000000000000AA", "android.banner"},  // uppercase
                    BadSecret{kKey, "00000000000000a", "android.banner"},   // 15 digits
                    BadSecret{kKey, "00000000000000ag", "android.banner"},  // not hex
                    BadSecret{kKey.substr(1), "00000000000000aa", "sdk_key"},
                    BadSecret{kKey.substr(1) + "+", "00000000000000aa", "sdk_key"}));

TEST_F(AdConfigTest, ADamagedFileOrSettingLeavesDefaultsAndNeverQuotesTheFile) {
    // The key is complete before the text breaks off at oops, so a parser message that quotes its
    // input could carry the key into the log.
    const AdConfig broken = ParseAdConfig(R"({"sdk_key":")" + kKey + R"(", oops)", "ads.json");
    EXPECT_EQ(broken.sdkKey, "");
    std::vector<std::string> log = Log::TakeRecent();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr("damaged"));
    // Looks for the first 20 characters, because a message might quote just a part of the key.
    EXPECT_THAT(log[0], Not(HasSubstr(kKey.substr(0, 20))));

    const AdConfig odd = ParseAdConfig(
        Config(kKey, "00000000000000aa", R"(,"test_ads":{"fill_rate":1.5,"load_seconds":"x"})"),
        "ads.json");
    // A number out of range is pulled to the nearest limit, 1.5 to 1.0, while a value of the wrong
    // type leaves the default.
    EXPECT_EQ(odd.test.fillRate, 1.0);
    EXPECT_EQ(odd.test.loadSeconds, TestAdSettings{}.loadSeconds);
    log = Log::TakeRecent();
    EXPECT_THAT(log,
                testing::UnorderedElementsAre(HasSubstr("fill_rate"), HasSubstr("load_seconds")));
}

TEST_F(AdConfigTest, TheGamesOwnConfigurationIsWellFormed) {
    const AdConfig c = LoadAdConfig(CUBE_DATA_DIR);
    EXPECT_TRUE(IsSdkKey(c.sdkKey));
    // The ids are checked through a yes-or-no function, so a failure prints the expression and not
    // the id itself.
    for (const std::string* id : {&c.android.banner, &c.android.interstitial, &c.android.rewarded,
                                  &c.ios.banner, &c.ios.interstitial, &c.ios.rewarded})
        EXPECT_TRUE(IsAdUnitId(*id));
    EXPECT_FALSE(c.platformName.empty());
    EXPECT_TRUE(Log::TakeRecent().empty());
}

}  // namespace
}  // namespace platform::ads
