// What the analytics service and the crash log leave in the data directory.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/services/analytics.h"
#include "platform/services/crash_log.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// Returns the lines without their line breaks. A file that cannot be opened gives an empty list,
// so the size assertions in the tests fail before a line is indexed.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class EventFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        Log::SetEcho(false);
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // writes without its directory.
        ASSERT_TRUE(dir.Made());
        Analytics::SetDataDirectory(dir.Path().string());
        CrashLog::SetDataDirectory(dir.Path().string());
        // The services are reached through static calls and outlive a single test, so records left
        // by earlier tests are thrown away before anything is counted.
        Analytics::TakeRecent();
        CrashLog::TakeRecent();
    }
    void TearDown() override {
        // Runs while the temporary directory still exists, since the fixture's members are
        // destroyed only after TearDown.
        Analytics::SetDataDirectory("");
        CrashLog::SetDataDirectory("");
    }
    TempDir dir;
};

TEST_F(EventFilesTest, AnEventWithAnOrderedListKeepsItsOrderInTheFileAndInTheRecord) {
    Analytics::LogEventWithParameters(
        "ad_impression",
        {{"zeta", std::string("last-named first")}, {"alpha", 0.25}, {"mid", std::string("USD")}});
    const std::vector<std::string> lines = Lines(dir.File("analytics.jsonl"));
    ASSERT_EQ(lines.size(), 1u);
    // The order is looked up in the raw text because nlohmann::json sorts object keys when
    // parsing. Sorted keys would read alpha, mid, zeta, which differs from the order given.
    const size_t zeta = lines[0].find("\"zeta\""), alpha = lines[0].find("\"alpha\""),
                 mid = lines[0].find("\"mid\"");
    // Checking mid alone is enough: npos is the largest size_t, so a missing zeta or alpha would
    // fail one of the two comparisons below.
    ASSERT_NE(mid, std::string::npos) << lines[0];
    EXPECT_LT(zeta, alpha);
    EXPECT_LT(alpha, mid);
    // 0.25 has an exact binary form, so it survives the trip through text and can be compared with
    // ==.
    EXPECT_EQ(nlohmann::json::parse(lines[0])["parameters"]["alpha"], 0.25);

    const std::vector<ServiceEvent> sent = Analytics::TakeRecent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameterOrder, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(sent[0].parameters["mid"], "USD");
}

TEST_F(EventFilesTest, ACrashLogLineIsKeptWholeEvenWithBytesThatAreNotUtf8) {
    CrashLog::Append("ShowRewarded Exception: first");
    // The byte 0xFF never occurs in valid UTF-8. In the stored message it is expected as EF BF BD,
    // the encoding of the replacement character U+FFFD, with the text around it intact.
    CrashLog::Append("LoadInterstitial Exception: bad \xff byte");
    const std::vector<std::string> lines = Lines(dir.File("crashlog.jsonl"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["message"], "ShowRewarded Exception: first");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["message"],
              "LoadInterstitial Exception: bad \xEF\xBF\xBD byte");
    EXPECT_EQ(CrashLog::TakeRecent().size(), 2u);
}

}  // namespace
}  // namespace platform
