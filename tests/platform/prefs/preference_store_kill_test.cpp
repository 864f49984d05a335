#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using ::testing::IsEmpty;

constexpr const char* kCounterKey = "counter";
constexpr const char* kTextKey = "counter_text";

// A text of about 16 KB, several database pages long, made entirely from its counter, so any
// mix of two writes or a cut-off write is visible.
std::string TextFor(int counter) {
    std::string text = "counter " + std::to_string(counter) + ":";
    const std::string piece = " " + std::to_string(counter);
    while (text.size() < 16000) text += piece;
    return text;
}

// The counter a text claims to be made from, or -1 when it does not start like one.
int CounterOf(const std::string& text) {
    const std::string prefix = "counter ";
    if (text.rfind(prefix, 0) != 0) return -1;
    int counter = -1;
    const char* begin = text.data() + prefix.size();
    std::from_chars(begin, text.data() + text.size(), counter);
    return counter;
}

// Runs in the forked child until it is killed: each round stores the counter, then the text
// for the same counter, each as its own commit. It resumes after the last whole pair, so a
// pair cut in two by the previous kill is written again.
[[noreturn]] void WriteUntilKilled(const std::string& path) {
    PreferenceStore store(path);
    const std::string text = store.GetString(kTextKey);
    for (int counter = text.empty() ? 1 : CounterOf(text) + 1;; ++counter) {
        store.SetInt(kCounterKey, counter);
        store.SetString(kTextKey, TextFor(counter));
    }
}

TEST(PreferenceStoreKillTest, AKilledWriterNeverLeavesAHalfWrittenValue) {
    Log::SetEcho(false);
    TempDir folder;
    ASSERT_TRUE(folder.Made());
    const std::string path = folder.File("prefs.db");

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("kill delays seeded with " + std::to_string(seed));
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> delayMs(0, 60);

    int lastCounter = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) WriteUntilKilled(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(engine)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own";

        Log::TakeRecent();
        PreferenceStore store(path);
        const int counter = store.GetInt(kCounterKey);
        const std::string text = store.GetString(kTextKey);
        // Opening and reading must not find anything damaged or unreadable.
        EXPECT_THAT(Log::TakeRecent(), IsEmpty());
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));

        const int textCounter = text.empty() ? 0 : CounterOf(text);
        // Compared without printing: the texts are too long for a readable failure.
        EXPECT_TRUE(text.empty() || text == TextFor(textCounter))
            << "the text claims counter " << textCounter << " but is not whole (" << text.size()
            << " bytes of " << TextFor(textCounter).size() << ")";
        // The counter is written first, so the text lags it by at most one write.
        EXPECT_TRUE(counter == textCounter || counter == textCounter + 1)
            << "counter " << counter << ", text for " << textCounter;
        // A committed value is never lost by a later kill.
        EXPECT_GE(counter, lastCounter);
        lastCounter = counter;
    }
    RecordProperty("writes", lastCounter);
    EXPECT_GT(lastCounter, 0) << "the writer never managed a write, so nothing was checked";
}

}  // namespace
}  // namespace platform
