// A store that can be read is always read: a read-only file or folder, side files left behind
// by a read-only run or by another user, a full disk. What can be written again is written
// again; what cannot is played read-only, its values intact.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "child_run.h"
#include "platform/prefs/preference_store.h"
#include "store_test_support.h"

namespace platform {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

int CountContaining(const std::vector<std::string>& lines, const std::string& text) {
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

// The store's values and every line it logged, for a child to hand back.
std::vector<std::string> Report(const PreferenceStore& store) {
    std::vector<std::string> lines = {"best=" + std::to_string(store.GetInt("best", -1)),
                                      "nickname=" + store.GetString("nickname", "(none)")};
    for (const std::string& line : Log::TakeRecent()) lines.push_back("log: " + line);
    return lines;
}

class AccessTest : public FileStoreTest {
  protected:
    void SetUp() override {
        FileStoreTest::SetUp();
        GiveToChild(folder_.Path());
        ::chmod(folder_.Path().c_str(), 0755);
        {
            PreferenceStore store(path_);
            store.SetInt("best", 2048);
            store.SetString("nickname", "sakura");
        }
        GiveToChild(path_);
    }
};

struct ReadOnlyCase {
    const char* name;
    mode_t file, folder;
};

class ReadOnlyTest : public AccessTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyTest, IsPlayedWithItsValuesAndLeftAsItWas) {
    ::chmod(path_.c_str(), GetParam().file);
    ::chmod(folder_.Path().c_str(), GetParam().folder);
    const std::string before = ReadBytes(path_);
    const std::vector<std::string> lines = InChild([&] {
        PreferenceStore store(path_);
        store.SetInt("best", 4096);  // kept for the session
        return Report(store);
    });
    ::chmod(folder_.Path().c_str(), 0755);
    EXPECT_THAT(lines, Contains("best=4096"));
    EXPECT_THAT(lines, Contains("nickname=sakura")) << "the stored values are there";
    EXPECT_EQ(CountContaining(lines, "log: "), 1) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines, Contains(HasSubstr("can be read but not written")));
    EXPECT_EQ(ReadBytes(path_), before);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".damaged.1"));
}

INSTANTIATE_TEST_SUITE_P(Permissions, ReadOnlyTest,
                         ::testing::Values(ReadOnlyCase{"File", 0444, 0755},
                                           ReadOnlyCase{"Folder", 0644, 0555},
                                           ReadOnlyCase{"FileAndFolder", 0444, 0555}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run on a read-only file leaves its log and index read-only too; once the file may be
// written again, so may the store.
TEST_F(AccessTest, AReadOnlyRunLeavesNothingReadOnlyBehind) {
    ::chmod(path_.c_str(), 0444);
    InChild([&] { return Report(PreferenceStore(path_)); });
    ASSERT_TRUE(std::filesystem::exists(path_ + "-shm")) << "the run left its index behind";
    ::chmod(path_.c_str(), 0644);
    const std::vector<std::string> lines = InChild([&] {
        PreferenceStore store(path_);
        store.SetInt("best", 4096);
        std::vector<std::string> report = Report(store);
        report.push_back(store.Flush() ? "flushed" : "not flushed");
        for (const std::string& line : Log::TakeRecent()) report.push_back("log: " + line);
        return report;
    });
    EXPECT_THAT(lines, Contains("flushed"));
    EXPECT_THAT(lines, Contains(HasSubstr("made writable again")));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("cannot"))));
    EXPECT_EQ(PreferenceStore(path_).GetInt("best"), 4096);
}

// Root played once and was killed: its log, holding the latest change, and its index belong
// to root.
TEST_F(AccessTest, AnotherUsersLeftoverLogIsTakenOverWithTheChangesInIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to leave files of another user";
    // (SQLite run as root gives the side files to the store's owner: root owns it meanwhile.)
    ASSERT_EQ(::chown(path_.c_str(), 0, 0), 0);
    const pid_t killed = ::fork();
    if (killed == 0) {
        PreferenceStore store(path_);
        store.SetString("nickname", "haruto");
        store.Flush();
        ::_exit(0);  // as a kill would: the log is not folded into the file
    }
    ::waitpid(killed, nullptr, 0);
    ASSERT_GT(std::filesystem::file_size(path_ + "-wal"), 0u);
    GiveToChild(path_);
    const std::vector<std::string> lines = InChild([&] {
        PreferenceStore store(path_);
        store.SetInt("best", 4096);
        std::vector<std::string> report = Report(store);
        report.push_back(store.Flush() ? "flushed" : "not flushed");
        return report;
    });
    EXPECT_THAT(lines, Contains("nickname=haruto"));
    EXPECT_THAT(lines, Contains("flushed"));
    EXPECT_THAT(lines, Contains(HasSubstr("belonged to another user")));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("not written"))));
    PreferenceStore after(path_);
    EXPECT_EQ(after.GetString("nickname"), "haruto");
    EXPECT_EQ(after.GetInt("best"), 4096);
}

// A file-size limit stands in for a full disk: writing past it fails as writing to a full disk
// does.
void LimitFileSize(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(AccessTest, AFullDiskStillShowsTheStoredValues) {
    const std::vector<std::string> lines = InChild([&] {
        LimitFileSize(0);
        PreferenceStore store(path_);
        return Report(store);
    });
    EXPECT_THAT(lines, Contains("best=2048"));
    EXPECT_THAT(lines, Contains("nickname=sakura"));
    EXPECT_THAT(lines, Contains(HasSubstr("can be read but not written")));
}

// The save at quit writes its keys together: a disk too full for all of them stores none, and
// the store keeps them until there is room.
TEST_F(AccessTest, AGroupThatDoesNotFitIsKeptWholeUntilThereIsRoom) {
    const std::string board(100000, 'b');
    for (bool roomLater : {false, true}) {
        SCOPED_TRACE(roomLater ? "room is made" : "the disk stays full");
        const std::vector<std::string> lines = InChild([&] {
            // never closed: the child ends as a kill would end it, with no goodbye write
            PreferenceStore& store = *new PreferenceStore(path_);
            store.SetInt("CurrentPhase", 3);
            store.Flush();
            const auto used = std::max(std::filesystem::file_size(path_),
                                       std::filesystem::file_size(path_ + "-wal"));
            LimitFileSize(used);
            {
                PreferenceStore::Group quitSave(store);
                store.SetInt("CurrentPhase", 9);
                store.SetString("ActiveCubesList", board);
            }
            std::vector<std::string> report = {store.Flush(std::chrono::milliseconds(300))
                                                   ? "flushed while full"
                                                   : "waiting for room"};
            if (roomLater) {
                LimitFileSize(RLIM_INFINITY);
                report.push_back(store.Flush() ? "flushed" : "not flushed");
            }
            for (const std::string& line : Log::TakeRecent()) report.push_back("log: " + line);
            return report;
        });
        EXPECT_THAT(lines, Contains("waiting for room"));
        EXPECT_THAT(lines, Contains(HasSubstr("cannot be saved yet")));
        if (roomLater) {
            EXPECT_THAT(lines, Contains("flushed"));
        }
        PreferenceStore after(path_);
        if (roomLater) {
            EXPECT_EQ(after.GetInt("CurrentPhase"), 9);
            EXPECT_EQ(after.GetString("ActiveCubesList"), board);
        } else {
            EXPECT_EQ(after.GetInt("CurrentPhase"), 3);
            EXPECT_FALSE(after.HasKey("ActiveCubesList"));
        }
    }
}

}  // namespace
}  // namespace platform
