// Store files damaged where SQLite itself says nothing or gives up: an empty file, a log
// damaged or cut inside, a file cut short. Each is said in the log and the crash log, the
// damaged files are kept aside, and every row that still reads comes back.

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/prefs/preference_store.h"
#include "platform/services/crash_log.h"
#include "store_test_support.h"

namespace platform {
namespace {

using ::testing::HasSubstr;

constexpr size_t kPageSize = 4096;
constexpr size_t kWalHeader = 32;
constexpr size_t kFrame = 24 + kPageSize;

class DamageTest : public FileStoreTest {
  protected:
    void SetUp() override {
        FileStoreTest::SetUp();
        CrashLog::TakeRecent();
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const auto& l : lines) all += l + "\n";
        return all;
    }
    /// The log and the crash log both say `what`.
    void ExpectSaid(const std::string& what) {
        EXPECT_THAT(Joined(Log::TakeRecent()), HasSubstr(what));
        EXPECT_THAT(Joined(CrashLog::TakeRecent()), HasSubstr(what));
    }
    bool Exists(const std::string& p) const { return std::filesystem::exists(p); }

    /// A store whose "score" went 1, 2 ... 30, one commit each, left as a killed game leaves
    /// it: every commit in the log beside the file. Returns the log's size.
    size_t WriteLoggedScores() {
        const std::string live = folder_.File("live.db");
        PreferenceStore store(live);
        store.SetString("name", "Ada");
        for (int score = 1; score <= 30; ++score) {
            store.SetInt("score", score);
            EXPECT_TRUE(store.Flush());
        }
        // copied while the store is open: the file and its log as they stand on the disk
        std::filesystem::copy_file(live, path_);
        std::filesystem::copy_file(live + "-wal", path_ + "-wal");
        std::filesystem::copy_file(live + "-shm", path_ + "-shm");
        return std::filesystem::file_size(path_ + "-wal");
    }
};

TEST_F(DamageTest, AnEmptyFileIsSaidAndKeptAside) {
    WriteBytes(path_, "");
    {
        PreferenceStore store(path_);
        ExpectSaid("empty file (0 bytes)");
        EXPECT_TRUE(Exists(path_ + ".damaged.1"));
        store.SetInt("Opening_Count", 1);
    }
    EXPECT_EQ(PreferenceStore(path_).GetInt("Opening_Count"), 1) << "the fresh store is kept";
    EXPECT_FALSE(Exists(path_ + ".damaged.2")) << "and is no damage the next time";
}

// SQLite stops at the first frame of the log that does not check out: without a word, the
// later commits would be gone and the save rolled back. A damaged frame costs only its own
// commit: those after it are read from their own frames; a cut loses what was cut off.
TEST_F(DamageTest, ALogDamagedOrCutInsideIsSaidAndKeptAside) {
    struct Case {
        const char* what;
        const char* said;
        bool laterCommitsBack;
    };
    for (const Case c : {Case{"a damaged frame", "write-ahead log is damaged after", true},
                         Case{"cut inside a frame", "write-ahead log is cut after", false}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder_.Path());
        std::filesystem::create_directories(folder_.Path());
        const size_t logSize = WriteLoggedScores();
        const size_t frames = (logSize - kWalHeader) / kFrame;
        ASSERT_GE(frames, 30u);
        std::string log = ReadBytes(path_ + "-wal");
        const size_t middle = kWalHeader + (frames / 2) * kFrame;
        if (c.laterCommitsBack)
            log[middle + 24 + 1000] ^= 0x5a;
        else
            log.resize(middle + 24 + 1000);
        WriteBytes(path_ + "-wal", log);

        {
            PreferenceStore store(path_);
            ExpectSaid(c.said);
            const int score = store.GetInt("score", -1);
            if (c.laterCommitsBack) {
                EXPECT_EQ(score, 30);
            } else {
                EXPECT_GE(score, 1) << "the whole commits before the cut are kept";
                EXPECT_LT(score, 30);
            }
            EXPECT_EQ(store.GetString("name"), "Ada");
            EXPECT_TRUE(Exists(path_ + ".damaged.1"));
            EXPECT_TRUE(Exists(path_ + ".damaged.1-wal")) << "the damaged log is kept too";
        }
        EXPECT_EQ(PreferenceStore(path_).GetString("name"), "Ada") << "in the fresh store";
        EXPECT_FALSE(Exists(path_ + ".damaged.2"));
    }
}

TEST_F(DamageTest, ALogEndingInAnUnfinishedWriteOrOldFramesIsNoDamage) {
    const size_t logSize = WriteLoggedScores();
    std::string log = ReadBytes(path_ + "-wal");
    log.resize(logSize + 24, '\0');  // a frame header whose page a kill kept from the disk
    std::copy_n(log.begin() + kWalHeader, 24, log.begin() + long(logSize));
    WriteBytes(path_ + "-wal", log);
    PreferenceStore store(path_);
    EXPECT_EQ(store.GetInt("score", -1), 30);
    EXPECT_THAT(Joined(Log::TakeRecent()), ::testing::Not(HasSubstr("damaged")));
    EXPECT_FALSE(Exists(path_ + ".damaged.1"));
}

// Twelve rows on the table's own page; the file cut after its second page, so that the key
// index on the third is gone and SQLite refuses the file. The table's page is whole: every row
// comes back.
TEST_F(DamageTest, AFileCutShortGivesBackTheRowsOfItsWholePages) {
    {
        PreferenceStore store(path_);
        PreferenceStore::Group group(store);
        for (int i = 0; i < 12; ++i)
            store.SetString("key " + std::to_string(i), "v" + std::to_string(i));
        store.SetInt("count", 12);
    }
    ASSERT_GE(std::filesystem::file_size(path_), 3 * kPageSize);
    std::string bytes = ReadBytes(path_);
    bytes.resize(2 * kPageSize);
    WriteBytes(path_, bytes);

    {
        PreferenceStore store(path_);
        ExpectSaid("salvaged into a fresh store");
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(store.GetString("key " + std::to_string(i)), "v" + std::to_string(i)) << i;
        EXPECT_EQ(store.GetInt("count"), 12);
        EXPECT_TRUE(Exists(path_ + ".damaged.1"));
    }
    EXPECT_EQ(PreferenceStore(path_).All().size(), 13u) << "the fresh store holds them all";
}

}  // namespace
}  // namespace platform
