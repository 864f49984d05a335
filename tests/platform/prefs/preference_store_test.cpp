/*
 * Checks what a caller of PreferenceStore can rely on: values and their kinds, grouped changes,
 * and recovery from bad files and rows. Behaviour that needs no file runs on an in-memory store;
 * the rest closes and reopens a store on a path, or compares the file's rows with what the store
 * answers. Bad input is written straight to the file, as raw bytes or SQL, before a store opens
 * it. The tests share the process-wide log, and taking its recent lines also clears them, so where
 * a test takes them decides which calls its check covers.
 */
#include "platform/prefs/preference_store.h"

#include <climits>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "store_test_support.h"

namespace platform {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;
using ::testing::VariantWith;

class MemoryStoreTest : public QuietLog {
  protected:
    // SQLite's name for a database without a file. GoogleTest builds a new fixture for each test,
    // so each starts with an empty store.
    PreferenceStore store_{":memory:"};
};

TEST_F(MemoryStoreTest, MissingKeysGiveTheDefaultSilently) {
    EXPECT_FALSE(store_.HasKey("volume"));
    EXPECT_EQ(store_.GetInt("volume"), 0);
    EXPECT_EQ(store_.GetInt("volume", 7), 7);
    EXPECT_EQ(store_.GetString("nickname"), "");
    EXPECT_EQ(store_.GetString("nickname", "guest"), "guest");
    EXPECT_THAT(Log::TakeRecent(), IsEmpty());
}

TEST_F(MemoryStoreTest, IntsRoundTripIncludingTheExtremes) {
    for (int value : {0, 1, -1, 2048, INT_MAX, INT_MIN}) {
        store_.SetInt("best", value);
        EXPECT_TRUE(store_.HasKey("best"));
        // The default is none of the tested values, so a lost write cannot pass as a correct read.
        EXPECT_EQ(store_.GetInt("best", 12345), value);
    }
    EXPECT_THAT(Log::TakeRecent(), IsEmpty());
}

TEST_F(MemoryStoreTest, TextsRoundTripIncludingEmptyAndLong) {
    // An empty text is a stored value, not a missing one.
    const std::string texts[] = {"", "hello", std::string(100000, 'x'),
                                 std::string("before\0after", 12), "line\nbreak\ttab"};
    // The text with a zero byte is built with its length, 6 + 1 + 5 = 12, because a plain literal
    // would end at "before".
    for (const std::string& text : texts) {
        store_.SetString("nickname", text);
        EXPECT_TRUE(store_.HasKey("nickname"));
        // A default other than "" is what tells a stored empty text from a missing key.
        EXPECT_EQ(store_.GetString("nickname", "default"), text);
    }
}

TEST_F(MemoryStoreTest, WritingTheOtherKindReplacesTheValue) {
    store_.SetInt("theme", 3);
    store_.SetString("theme", "dark");
    EXPECT_EQ(store_.GetString("theme"), "dark");
    store_.SetInt("theme", 4);
    EXPECT_EQ(store_.GetInt("theme"), 4);
    // One entry, not two: a key has a single value whatever its kind, so the new kind takes the
    // old one's place.
    EXPECT_THAT(store_.All(), ElementsAre(Pair("theme", VariantWith<int>(4))));
}

// `storeInt` chooses the kind that is stored; the test then reads the key with the getter of the
// other kind.
struct WrongKindCase {
    const char* name;
    bool storeInt;
    const char* expectedLog;
};

class WrongKindTest : public MemoryStoreTest,
                      public ::testing::WithParamInterface<WrongKindCase> {};

TEST_P(WrongKindTest, ReadsAsMissingWithAWarningButTheKeyStays) {
    const WrongKindCase c = GetParam();
    if (c.storeInt) {
        store_.SetInt("sound", 1);
        EXPECT_EQ(store_.GetString("sound", "fallback"), "fallback");
    } else {
        store_.SetString("sound", "on");
        EXPECT_EQ(store_.GetInt("sound", -5), -5);
    }
    // AllOf inside Contains asks for one line that has both the key and the reason, not two lines
    // with one each. AllOf needs no using-declaration, as its arguments' namespace finds it.
    EXPECT_THAT(Log::TakeRecent(), Contains(AllOf(HasSubstr("'sound'"), HasSubstr(c.expectedLog))));
    EXPECT_TRUE(store_.HasKey("sound"));
    // The stored value is untouched by the bad read.
    if (c.storeInt) {
        EXPECT_EQ(store_.GetInt("sound"), 1);
    } else {
        EXPECT_EQ(store_.GetString("sound"), "on");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WrongKindTest,
                         ::testing::Values(WrongKindCase{"IntReadAsText", true, "read as text"},
                                           WrongKindCase{"TextReadAsInt", false, "read as int"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryStoreTest, DeleteKeyRemovesOnlyThatKey) {
    store_.SetInt("a", 1);
    store_.SetString("b", "two");
    store_.DeleteKey("a");
    // Deleting a key that is not there changes nothing and logs nothing, as the last check
    // confirms.
    store_.DeleteKey("never-stored");
    EXPECT_FALSE(store_.HasKey("a"));
    EXPECT_EQ(store_.GetInt("a", 9), 9);
    EXPECT_TRUE(store_.HasKey("b"));
    EXPECT_EQ(store_.GetString("b"), "two");
    EXPECT_THAT(Log::TakeRecent(), IsEmpty());
}

TEST_F(MemoryStoreTest, DeleteAllEmptiesTheStore) {
    store_.SetInt("a", 1);
    store_.SetString("b", "two");
    store_.DeleteAll();
    EXPECT_FALSE(store_.HasKey("a"));
    EXPECT_FALSE(store_.HasKey("b"));
    EXPECT_THAT(store_.All(), IsEmpty());
    store_.SetInt("a", 5);  // still usable afterwards
    EXPECT_EQ(store_.GetInt("a"), 5);
}

TEST_F(MemoryStoreTest, AllListsBothKindsSortedByKey) {
    store_.SetString("nickname", "민준");
    store_.SetInt("best", 4096);
    store_.SetInt("Zoom", 2);
    store_.SetString("audio.music", "on");
    // ElementsAre checks the order as well. Keys sort by their bytes, so the capital in "Zoom"
    // comes before the small letters.
    EXPECT_THAT(store_.All(), ElementsAre(Pair("Zoom", VariantWith<int>(2)),
                                          Pair("audio.music", VariantWith<std::string>("on")),
                                          Pair("best", VariantWith<int>(4096)),
                                          Pair("nickname", VariantWith<std::string>("민준"))));
}

TEST_F(MemoryStoreTest, KeysWithSqlCharactersAreJustKeys) {
    const std::vector<std::string> keys = {
        "plain",        "it's", "\"quoted\"", "'; DROP TABLE prefs; --",
        "x' OR '1'='1", "%",    "_",          "?1",
        "back\\slash",  ""};
    // Values run from 100 to 109, so each key has its own and none equals the default of 0. The
    // empty string counts as a key like the others.
    for (size_t i = 0; i < keys.size(); ++i) store_.SetInt(keys[i], int(i) + 100);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(store_.HasKey(keys[i])) << keys[i];
        EXPECT_EQ(store_.GetInt(keys[i]), int(i) + 100) << keys[i];
    }
    // Wildcard-looking keys must not match other keys.
    EXPECT_FALSE(store_.HasKey("p%"));
    EXPECT_FALSE(store_.HasKey("plai_"));
    // Pasted into a statement as it stands, this key would match all rows; the count below shows
    // that one row went.
    store_.DeleteKey("x' OR '1'='1");
    EXPECT_EQ(store_.All().size(), keys.size() - 1);
    EXPECT_THAT(Log::TakeRecent(), IsEmpty());
}

TEST_F(FileStoreTest, ValuesSurviveClosingAndReopening) {
    {
        PreferenceStore store(path_);
        store.SetInt("best", 2048);
        store.SetString("nickname", "はると");
        store.SetInt("gone", 1);
        // Set and deleted within one session, the key must not come back from the file on
        // reopening.
        store.DeleteKey("gone");
    }
    PreferenceStore reopened(path_);
    EXPECT_EQ(reopened.GetInt("best"), 2048);
    EXPECT_EQ(reopened.GetString("nickname"), "はると");
    EXPECT_FALSE(reopened.HasKey("gone"));
    EXPECT_THAT(Log::TakeRecent(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(path_ + ".damaged"));
}

TEST_F(FileStoreTest, AGroupReachesTheFileWholeWhenTheOutermostEnds) {
    PreferenceStore store(path_);
    store.SetString("PlayerScore", "12");
    // Puts a known row into the file, so the check inside the group can tell old contents from
    // new.
    ASSERT_TRUE(store.Flush());
    {
        PreferenceStore::Group group(store);
        store.SetInt("CurrentPhase", 9);
        store.SetString("PlayerScore", "517");
        {
            // The end of an inner group releases nothing; its change waits for the outer group
            // with the rest.
            PreferenceStore::Group inner(store);
            store.SetString("ActiveCubesList", "9?(0.00, 0.98, 9.00)?(0.00, 0.00, 0.00)");
        }
        // This key was never stored, so the deletion must pass through the group without leaving a
        // row or a log line.
        store.DeleteKey("CurrentThrowingCube");
        EXPECT_EQ(store.GetString("PlayerScore"), "517") << "reads see a group's changes at once";
        // Flush succeeds although the group's changes are still held back: they do not count as
        // waiting to be written until the group ends.
        ASSERT_TRUE(store.Flush());
        EXPECT_THAT(OnDisk(), ElementsAre(Pair("PlayerScore", VariantWith<std::string>("12"))))
            << "nothing of an open group is written, not even what an inner group held";
    }
    ASSERT_TRUE(store.Flush());
    EXPECT_THAT(OnDisk(), ElementsAre(Pair("ActiveCubesList",
                                           VariantWith<std::string>("9?(0.00, 0.98, 9.00)?(0.00, "
                                                                    "0.00, 0.00)")),
                                      Pair("CurrentPhase", VariantWith<int>(9)),
                                      Pair("PlayerScore", VariantWith<std::string>("517"))));
    EXPECT_THAT(Log::TakeRecent(), IsEmpty());
}

TEST_F(FileStoreTest, TheLastOfSeveralChangesToAKeyWins) {
    {
        PreferenceStore store(path_);
        PreferenceStore::Group group(store);
        store.SetInt("a", 1);
        store.SetString("a", "one");
        store.SetInt("b", 2);
        // Wipes a and b, set before it in the same group, but not what follows. c is then set and
        // deleted, and d goes from "four" to 4, so d = 4 is all that remains.
        store.DeleteAll();
        store.SetInt("c", 3);
        store.DeleteKey("c");
        store.SetString("d", "four");
        store.SetInt("d", 4);
    }
    EXPECT_THAT(OnDisk(), ElementsAre(Pair("d", VariantWith<int>(4))));
}

TEST_F(FileStoreTest, ASecondStoreOnTheFileReadsWhatTheFirstWasGiven) {
    PreferenceStore first(path_);
    for (int i = 0; i < 100; ++i) first.SetInt("counter", i);
    // The first store is still open and was not flushed, yet the second must see the last of the
    // values 0 to 99.
    EXPECT_EQ(PreferenceStore(path_).GetInt("counter"), 99);
}

TEST_F(FileStoreTest, Utf8KeysAndValuesRoundTripThroughTheFile) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"닉네임", "김민준"},
        {"ニックネーム", "さくら🌸"},
        {"emoji🎲", "🟥🟧🟨"},
        {"mixed", "Ünïcödé — ok"},
    };
    {
        PreferenceStore store(path_);
        for (const auto& [key, value] : entries) store.SetString(key, value);
    }
    PreferenceStore reopened(path_);
    for (const auto& [key, value] : entries) EXPECT_EQ(reopened.GetString(key), value) << key;
    // The count shows that no two keys were merged and that none was stored twice under different
    // bytes.
    EXPECT_EQ(reopened.All().size(), entries.size());
}

struct GarbageCase {
    const char* name;
    std::string bytes;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name; without
// it, messages would show the raw contents, up to 20000 bytes.
void PrintTo(const GarbageCase& c, std::ostream* out) {
    *out << c.name;
}

class GarbageFileTest : public FileStoreTest, public ::testing::WithParamInterface<GarbageCase> {};

TEST_P(GarbageFileTest, OpensEmptyAndKeepsTheDamagedFileAside) {
    const std::string garbage = GetParam().bytes;
    WriteBytes(path_, garbage);
    // A leftover log beside the damaged file must not leak into the fresh store.
    WriteBytes(path_ + "-wal", "stale log");
    {
        PreferenceStore store(path_);
        EXPECT_THAT(Log::TakeRecent(), Contains(HasSubstr("damaged")));
        EXPECT_THAT(store.All(), IsEmpty());
        store.SetInt("best", 64);
        EXPECT_EQ(store.GetInt("best"), 64);
    }
    // Byte for byte the same: the damaged file is put aside before anything is written to it.
    EXPECT_EQ(ReadBytes(path_ + ".damaged.1"), garbage);
    // The fresh store is a sound file: it reopens quietly with the value written after repair.
    PreferenceStore reopened(path_);
    EXPECT_EQ(reopened.GetInt("best"), 64);
    EXPECT_THAT(Log::TakeRecent(), IsEmpty());
}

std::string SqliteHeaderThenGarbage() {
    // The signature at the start of an SQLite file is 16 bytes including its final zero, hence the
    // explicit length. With it in place, the damage shows only in what follows the signature.
    return std::string("SQLite format 3\0", 16) + RandomBytes(8192, 7);
}

INSTANTIATE_TEST_SUITE_P(Files, GarbageFileTest,
                         ::testing::Values(GarbageCase{"RandomBytes", RandomBytes(20000, 1)},
                                           GarbageCase{"PlainText", "best=2048\nnickname=sakura\n"},
                                           GarbageCase{"SqliteHeaderThenGarbage",
                                                       SqliteHeaderThenGarbage()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileStoreTest, EveryDamagedCopyIsKept) {
    WriteBytes(path_ + ".damaged.1", "older damage");
    for (uint32_t seed : {2u, 3u}) {
        WriteBytes(path_, RandomBytes(5000, seed));
        // Closed at the end of each pass. The next pass then overwrites the fresh store with new
        // garbage, giving a second damaged file at the same path.
        PreferenceStore store(path_);
    }
    EXPECT_EQ(ReadBytes(path_ + ".damaged.1"), "older damage");
    // Number 1 was taken, so the copies become 2 and 3 and the older one is not overwritten. The
    // same seed gives the same bytes again, so the contents need not be kept for comparison.
    EXPECT_EQ(ReadBytes(path_ + ".damaged.2"), RandomBytes(5000, 2));
    EXPECT_EQ(ReadBytes(path_ + ".damaged.3"), RandomBytes(5000, 3));
}

TEST_F(FileStoreTest, AStoreThatCannotBeCreatedLivesInMemoryForTheSession) {
    // The first path has no folder to hold the file; the second names the test's folder itself.
    const std::string paths[] = {folder_.File("no/such/folder/prefs.db"), folder_.File("")};
    for (const std::string& path : paths) {
        PreferenceStore store(path);
        EXPECT_THAT(Log::TakeRecent(), Contains(HasSubstr("in memory"))) << path;
        store.SetString("nickname", "guest");
        EXPECT_EQ(store.GetString("nickname"), "guest");
    }
    // The folder standing where the file should be is left alone.
    EXPECT_TRUE(std::filesystem::is_directory(folder_.File("")));
    EXPECT_FALSE(std::filesystem::exists(folder_.File("") + ".damaged"));
}

TEST_F(FileStoreTest, TextsOverTheLimitAreRefusedAndLoggedByTheirLengthOnly) {
    const size_t limit = PreferenceStore::kMaxValueBytes;
    // The oversized text goes in through SQL because SetString refuses it. zeroblob(n) in hex is
    // 2n zeros, and each pair becomes one x: n = 3 gives 000000, then xxx. The result is one byte
    // over the limit.
    ASSERT_EQ(RunSql(path_,
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
                     "value); INSERT INTO prefs VALUES ('best', 'int', 5), ('board', 'text', "
                     "replace(hex(zeroblob(" +
                         std::to_string(limit + 1) + ")), '00', 'x'))"),
              "");
    PreferenceStore store(path_);
    // The key exists although its value is too long to be handed out; GetString gives the default
    // and All leaves the row out.
    EXPECT_TRUE(store.HasKey("board"));
    EXPECT_EQ(store.GetString("board", "fallback"), "fallback");
    EXPECT_THAT(store.All(), ElementsAre(Pair("best", VariantWith<int>(5))));

    store.SetString("nickname", std::string(limit + 1, 'y'));
    EXPECT_FALSE(store.HasKey("nickname"));
    store.SetString("nickname", std::string(limit, 'z'));
    EXPECT_EQ(store.GetString("nickname").size(), limit) << "the limit itself is allowed";
    store.SetInt(std::string(PreferenceStore::kMaxKeyBytes + 1, 'k'), 1);
    // These are best and nickname: board is over the limit and the overlong key was refused.
    EXPECT_EQ(store.All().size(), 2u);

    const std::vector<std::string> lines = Log::TakeRecent();
    EXPECT_THAT(lines, Contains(HasSubstr(std::to_string(limit + 1) + " bytes")));
    EXPECT_THAT(lines, Contains(HasSubstr("'nickname'")));
    // The message is cut as well, so a line that did quote a huge text would not flood the test
    // output.
    for (const std::string& line : lines) EXPECT_LT(line.size(), 300u) << line.substr(0, 300);
}

// Rows edited behind the store's back, as a damaged or hand-edited file would hold them.
struct DamagedRowCase {
    const char* name;
    const char* sql;
    // Chooses the key to check, "count" when true and "name" when false; the SQL of the case must
    // damage that same key.
    bool readAsInt;
};

class DamagedRowTest : public FileStoreTest, public ::testing::WithParamInterface<DamagedRowCase> {
  protected:
    // A failed ASSERT leaves just this helper, not the test that called it, and needs a function
    // returning void.
    void Damage(const char* sql) { ASSERT_EQ(RunSql(path_, sql), ""); }
};

TEST_P(DamagedRowTest, ReadsAsMissingIsLoggedAndIsLeftOutOfAll) {
    const DamagedRowCase c = GetParam();
    {
        PreferenceStore store(path_);
        store.SetInt("count", 5);
        store.SetString("name", "sakura");
        store.SetInt("fine", 1);
    }
    Damage(c.sql);
    PreferenceStore store(path_);
    // Drops what opening the store logged, so that the "damaged" line below must come from the
    // read itself.
    Log::TakeRecent();
    if (c.readAsInt) {
        EXPECT_EQ(store.GetInt("count", -1), -1);
    } else {
        EXPECT_EQ(store.GetString("name", "fallback"), "fallback");
    }
    EXPECT_THAT(Log::TakeRecent(), Contains(HasSubstr("damaged")));
    // HasKey asks whether the row is there, not whether its value can be used.
    EXPECT_TRUE(store.HasKey(c.readAsInt ? "count" : "name"));
    const auto all = store.All();
    // The check above took the read's lines, so this one comes from All, which reports the rows it
    // skips and still returns the good ones.
    EXPECT_THAT(Log::TakeRecent(), Contains(HasSubstr("left out")));
    EXPECT_THAT(all, Contains(Pair("fine", VariantWith<int>(1))));
    EXPECT_THAT(all, Not(Contains(Pair(c.readAsInt ? "count" : "name", ::testing::_))));
}

// 1099511627776 is 2^40: it fits SQLite's 64-bit integers but not an int, and cut to 32 bits it
// would read as a believable 0. In the 'float' case the value is still a good 5 and just the kind
// is unknown.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedRowTest,
    ::testing::Values(
        DamagedRowCase{"IntKindHoldingText", "UPDATE prefs SET value = 'five' WHERE key = 'count'",
                       true},
        DamagedRowCase{"IntKindHoldingNull", "UPDATE prefs SET value = NULL WHERE key = 'count'",
                       true},
        DamagedRowCase{"IntKindHoldingReal", "UPDATE prefs SET value = 2.5 WHERE key = 'count'",
                       true},
        DamagedRowCase{"IntOutOfRange",
                       "UPDATE prefs SET value = 1099511627776 WHERE key = 'count'", true},
        DamagedRowCase{"UnknownKind", "UPDATE prefs SET kind = 'float' WHERE key = 'count'", true},
        DamagedRowCase{"TextKindHoldingInt", "UPDATE prefs SET value = 12 WHERE key = 'name'",
                       false},
        DamagedRowCase{"TextKindHoldingBlob", "UPDATE prefs SET value = x'00ff' WHERE key = 'name'",
                       false},
        DamagedRowCase{"TextKindHoldingNull", "UPDATE prefs SET value = NULL WHERE key = 'name'",
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
