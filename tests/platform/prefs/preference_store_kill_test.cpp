#include <fcntl.h>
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
constexpr const char* kEchoKey = "counter_echo";
constexpr int kRounds = 200;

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

// Runs in the forked child until it is killed: each round stores the counter, the text made
// from it and the counter again as text, in one group. Every few rounds it waits until the
// group is written and reports the counter on `written`, so that the parent knows a value
// the file must keep.
[[noreturn]] void WriteUntilKilled(const std::string& path, int written) {
    PreferenceStore store(path);
    for (int counter = store.GetInt(kCounterKey) + 1;; ++counter) {
        {
            PreferenceStore::Group group(store);
            store.SetInt(kCounterKey, counter);
            store.SetString(kTextKey, TextFor(counter));
            store.SetString(kEchoKey, std::to_string(counter));
        }
        if (counter % 4 == 0 && store.Flush()) (void)!::write(written, &counter, sizeof counter);
    }
}

// The last counter the child reported as written, or 0.
int LastReported(int fd) {
    int last = 0;
    for (int counter; ::read(fd, &counter, sizeof counter) == sizeof counter;) last = counter;
    return last;
}

TEST(PreferenceStoreKillTest, AKilledWriterLeavesEveryGroupWholeAndLosesNothingWritten) {
    Log::SetEcho(false);
    TempDir folder;
    ASSERT_TRUE(folder.Made());
    const std::string path = folder.File("prefs.db");

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("kill delays seeded with " + std::to_string(seed));
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> delayUs(0, 15000);

    int lastCounter = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(fds[0]);
            WriteUntilKilled(path, fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(engine)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own";
        const int reported = LastReported(fds[0]);
        ::close(fds[0]);

        Log::TakeRecent();
        PreferenceStore store(path);
        const int counter = store.GetInt(kCounterKey);
        const std::string text = store.GetString(kTextKey);
        const std::string echo = store.GetString(kEchoKey);
        // Opening and reading must not find anything damaged or unreadable.
        EXPECT_THAT(Log::TakeRecent(), IsEmpty());
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged.1"));

        // The three keys of a group come from the same group, and the text is whole. (Compared
        // without printing: the texts are too long for a readable failure.)
        EXPECT_EQ(CounterOf(text), counter == 0 ? -1 : counter);
        EXPECT_EQ(echo, counter == 0 ? "" : std::to_string(counter));
        EXPECT_TRUE(counter == 0 || text == TextFor(counter))
            << "the text for " << counter << " is not whole (" << text.size() << " bytes of "
            << TextFor(counter).size() << ")";
        // What was written before the kill is never lost by it.
        EXPECT_GE(counter, reported);
        EXPECT_GE(counter, lastCounter);
        lastCounter = counter;
    }
    RecordProperty("groups", lastCounter);
    EXPECT_GT(lastCounter, kRounds) << "the writer hardly managed a write, so little was checked";
}

}  // namespace
}  // namespace platform
