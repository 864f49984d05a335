// A damaged store loses nothing that still reads: every such row goes into a fresh store, and
// the damaged file is kept beside it.

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/prefs/preference_store.h"
#include "store_test_support.h"

namespace platform {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The index test also looks for the literal "300 rows salvaged" in the log, so a change here needs
// the same change there.
constexpr int kKeys = 300;
// Damage turns a page number into a byte offset with this, so it must equal the page size of the
// store's file.
constexpr size_t kPageSize = 4096;

std::string KeyFor(int i) {
    return "key " + std::to_string(i);
}
// The text depends on the key, so a value salvaged under the wrong key is noticed. Lengths vary
// too: key 7 gets the 10 characters of "value of 7" and 47 dots, 57 bytes in all.
std::string ValueFor(int i) {
    return "value of " + std::to_string(i) + std::string(size_t(40 + i % 50), '.');
}

class SalvageTest : public FileStoreTest {
  protected:
    /// A store of kKeys texts, spread over several pages of the table and of the key index,
    /// closed so that every page is in the file itself.
    void WriteStore() {
        PreferenceStore store(path_);
        // Declared after the store, so it is destroyed first: the group ends, then the store
        // closes with all rows handed over.
        PreferenceStore::Group group(store);
        for (int i = 0; i < kKeys; ++i) store.SetString(KeyFor(i), ValueFor(i));
    }
    // Asks SQLite's dbstat table, which lists the pages of each table and index, for a leaf page.
    // `which` is pasted in as the aggregate, "min" or "max". SQLite must be built with dbstat for
    // this to work.
    int PageOf(const std::string& name, const char* which) const {
        return std::stoi(QueryText(path_, "SELECT " + std::string(which) +
                                              "(pageno) FROM dbstat WHERE name = '" + name +
                                              "' AND pagetype = 'leaf'"));
    }
    /// Random bytes over one page of the file; the file as damaged.
    std::string Damage(int page) const {
        std::string bytes = ReadBytes(path_);
        // SQLite counts pages from 1, so page 3 starts at byte 8192. The page number also seeds
        // the random bytes.
        bytes.replace(size_t(page - 1) * kPageSize, kPageSize, RandomBytes(kPageSize, page));
        WriteBytes(path_, bytes);
        return bytes;
    }
    /// Which keys the store holds with the value they were written with.
    std::vector<int> KeysHeld(const PreferenceStore& store) const {
        // Filled in ascending key order; the table page test relies on this when it looks at
        // front() and back().
        std::vector<int> held;
        for (int i = 0; i < kKeys; ++i)
            if (store.GetString(KeyFor(i)) == ValueFor(i)) held.push_back(i);
        return held;
    }
};

TEST_F(SalvageTest, ADamagedKeyIndexLosesNoRow) {
    WriteStore();
    // SQLite itself makes this index for the text primary key. The rows live in the table's own
    // pages, so all of them can still be read without it.
    const std::string damaged = Damage(PageOf("sqlite_autoindex_prefs_1", "min"));
    {
        PreferenceStore store(path_);
        const std::vector<std::string> lines = Log::TakeRecent();
        EXPECT_THAT(lines, Contains(AllOf(HasSubstr("damaged"), HasSubstr("300 rows salvaged"))));
        EXPECT_EQ(KeysHeld(store).size(), size_t(kKeys));
        store.SetInt("after", 1);
    }
    EXPECT_EQ(ReadBytes(path_ + ".damaged.1"), damaged) << "the damaged file is kept as it was";
    PreferenceStore reopened(path_);
    EXPECT_THAT(Log::TakeRecent(), IsEmpty()) << "the fresh store is sound";
    EXPECT_EQ(KeysHeld(reopened).size(), size_t(kKeys));
    EXPECT_EQ(reopened.GetInt("after"), 1);
}

TEST_F(SalvageTest, ADamagedTablePageLosesOnlyItsOwnRows) {
    WriteStore();
    const int first = PageOf("prefs", "min"), last = PageOf("prefs", "max");
    ASSERT_GT(last - first, 2) << "the rows need several pages";
    // The assertion above puts at least three pages between first and last, so the middle is
    // neither of them: 4 and 7 give 5.
    Damage((first + last) / 2);
    PreferenceStore store(path_);
    EXPECT_THAT(Log::TakeRecent(), Contains(HasSubstr("damaged")));
    const std::vector<int> held = KeysHeld(store);
    // The rows before the damaged page and those after it both read.
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.front(), 0);
    EXPECT_EQ(held.back(), kKeys - 1);
    // More than 225 of the 300 keys must survive.
    EXPECT_GT(held.size(), size_t(kKeys) * 3 / 4);
}

// `sql` builds the table before a store opens the file, `logged` is part of the expected line, and
// `rowsRead` tells whether the row 'best' can be carried over.
struct ShapeCase {
    const char* name;
    const char* sql;
    const char* logged;
    bool rowsRead;
};

class ShapeTest : public FileStoreTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeTest, IsCheckedOnOpeningAndTheRowsGoIntoATableOfOurShape) {
    const ShapeCase& c = GetParam();
    ASSERT_EQ(RunSql(path_, c.sql), "");
    {
        PreferenceStore store(path_);
        EXPECT_THAT(Log::TakeRecent(), Contains(HasSubstr(c.logged)));
        EXPECT_EQ(store.GetInt("best", -1), c.rowsRead ? 64 : -1);
        store.SetInt("after", 2);
    }
    EXPECT_TRUE(std::filesystem::exists(path_ + ".damaged.1"));
    PreferenceStore reopened(path_);
    EXPECT_EQ(reopened.GetInt("after"), 2) << "writes work in the fresh store";
    EXPECT_EQ(reopened.GetInt("best", -1), c.rowsRead ? 64 : -1);
    EXPECT_THAT(Log::TakeRecent(), IsEmpty());
}

// The first table lacks the key, kind and value columns, so its row is lost; the other two have
// them. The trigger is created after the insert, which it would otherwise refuse.
INSTANTIATE_TEST_SUITE_P(
    Tables, ShapeTest,
    ::testing::Values(
        ShapeCase{"OtherColumns",
                  "CREATE TABLE prefs (name, number); INSERT INTO prefs VALUES ('best', 64)",
                  "another shape", false},
        ShapeCase{"AnExtraNotNullColumn",
                  "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value, "
                  "extra NOT NULL); INSERT INTO prefs VALUES ('best', 'int', 64, 'x')",
                  "another shape (key not null, kind not null, value, extra not null)", true},
        ShapeCase{"ATriggerThatRefusesWrites",
                  "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);"
                  "INSERT INTO prefs VALUES ('best', 'int', 64);"
                  "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END",
                  "a trigger on the table", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SalvageTest, ARepairCutShortByAKillIsFinishedOnTheNextStart) {
    const std::string fresh = path_ + ".new";  // where a salvaged store waits to take its place
    {
        PreferenceStore salvaged(fresh);
        salvaged.SetInt("best", 7);
    }
    // The order matters: the second pass leaves a .damaged.1 behind, which would fail the first
    // pass's check that there is none.
    for (bool damagedFileStillThere : {false, true}) {
        SCOPED_TRACE(damagedFileStillThere ? "killed before the damaged file went aside"
                                           : "killed after it went aside");
        // Opening the store uses up the .new file, so a copy is put by and renamed back for the
        // next pass.
        std::filesystem::copy_file(fresh, path_ + ".kept");
        if (damagedFileStillThere) WriteBytes(path_, "damaged");
        {
            PreferenceStore store(path_);
            EXPECT_EQ(store.GetInt("best"), 7);
            EXPECT_THAT(Log::TakeRecent(), Contains(HasSubstr("interrupted repair")));
        }
        EXPECT_FALSE(std::filesystem::exists(fresh));
        EXPECT_EQ(std::filesystem::exists(path_ + ".damaged.1"), damagedFileStillThere);
        std::filesystem::remove(path_);
        std::filesystem::rename(path_ + ".kept", fresh);
    }
}

}  // namespace
}  // namespace platform
