// While another process holds the store's write lock, the game's writes neither wait for it
// nor fail: they are kept, and reach the file once the lock is let go.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/prefs/preference_store.h"
#include "store_test_support.h"

namespace platform {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pair;
using ::testing::VariantWith;

/// Another process that takes the write lock of the store at path (writing a key of its own)
/// and holds it until told to commit.
class LockHolder {
  public:
    explicit LockHolder(const std::string& path) {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            const bool locked = sqlite3_exec(db,
                                             "BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs VALUES "
                                             "('other', 'int', 1)",
                                             nullptr, nullptr, nullptr) == SQLITE_OK;
            (void)!::write(fromChild[1], locked ? "L" : "F", 1);
            char go;
            (void)!::read(toChild[0], &go, 1);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        release_ = toChild[1];
        char answer = 'F';
        locked_ = ::read(fromChild[0], &answer, 1) == 1 && answer == 'L';
        ::close(fromChild[0]);
    }
    ~LockHolder() { Release(); }
    bool Locked() const { return locked_; }
    void Release() {
        if (release_ < 0) return;
        (void)!::write(release_, "G", 1);
        ::close(release_);
        release_ = -1;
        ::waitpid(pid_, nullptr, 0);
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

TEST_F(FileStoreTest, ALockHeldByAnotherProcessDelaysWritesWithoutHoldingAnyoneUp) {
    { PreferenceStore(path_).SetInt("best", 1); }
    LockHolder other(path_);
    ASSERT_TRUE(other.Locked());

    PreferenceStore store(path_);  // opening is not held up either
    EXPECT_EQ(store.GetInt("best"), 1);
    for (int i = 2; i <= 100; ++i) store.SetInt("best", i);
    EXPECT_EQ(store.GetInt("best"), 100);
    EXPECT_FALSE(store.Flush(std::chrono::milliseconds(300))) << "nothing can be written yet";

    other.Release();
    ASSERT_TRUE(store.Flush());
    EXPECT_THAT(OnDisk(), Contains(Pair("best", VariantWith<int>(100))));
    EXPECT_THAT(OnDisk(), Contains(Pair("other", VariantWith<int>(1))));
    EXPECT_THAT(Log::TakeRecent(), Not(Contains(HasSubstr("cannot be saved ("))))
        << "a lock is waited out, never taken for a failure";
}

TEST_F(FileStoreTest, ClosingWhileAnotherProcessHoldsTheLockWaitsForItAWhile) {
    { PreferenceStore(path_).SetInt("best", 1); }
    LockHolder other(path_);
    ASSERT_TRUE(other.Locked());
    std::thread releaser;
    {
        PreferenceStore store(path_);
        store.SetInt("best", 2);
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.Release();
        });
    }  // the store's end waits for the lock meanwhile
    releaser.join();
    EXPECT_THAT(OnDisk(), Contains(Pair("best", VariantWith<int>(2))));
}

}  // namespace
}  // namespace platform
