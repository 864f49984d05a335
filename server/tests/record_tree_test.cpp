// The record tree over HTTP: sign-in, access, node semantics, type checks, ETags and refusals
// of bad input, against the real server binary.
#include <signal.h>

#include <chrono>

#include <gtest/gtest.h>

#include "test_support.h"

namespace server_test {
namespace {

using nlohmann::json;

// Each test gets its own fixture object, and with it an empty data folder, a new server process
// and a freshly registered device-a, so no record passes from one test to the next. The members
// depend on their order: the server needs the folder's path and the registration needs the
// server's port. They are destroyed in reverse, so the folder outlives the server.
class RecordTree : public ::testing::Test {
  protected:
    TempDir dir;
    ServerProcess server{{"--data-dir", dir.Path(), "--write-rate", "0", "--read-rate", "0"}};
    Device me = Register(server.Port(), "device-a");

    // The suffix goes on last: Node("/score") is /UsersV2/device-a/score.json and Node() is the
    // whole record. A query must therefore be added to the result, not passed in as below.
    std::string Node(const std::string& below = "") const {
        return "/UsersV2/" + me.id + below + ".json";
    }
    HttpAnswer Get(const std::string& target) const {
        return Send(server.Port(), "GET", target, "", me.Auth());
    }
    HttpAnswer Put(const std::string& target, const std::string& body) const {
        return Send(server.Port(), "PUT", target, body, me.Auth());
    }
};

// The fixture has already registered device-a, so this POST without proof is a second claim on a
// taken id.
TEST_F(RecordTree, SecondDeviceCannotTakeOverARegisteredId) {
    const HttpAnswer again = Send(server.Port(), "POST", "/register/device-a");
    EXPECT_EQ(again.status, 403);
    EXPECT_FALSE(again.Json().contains("secret"));

    // Three proofs that must fail alike: a wrong secret, no header, and the right secret under
    // another scheme than the "Device" one that Auth() writes.
    Device thief{me.id, std::string(64, '0')};
    EXPECT_EQ(Send(server.Port(), "PUT", Node("/score"), "999", thief.Auth()).status, 401);
    EXPECT_EQ(Send(server.Port(), "PUT", Node("/score"), "999").status, 401);
    EXPECT_EQ(Send(server.Port(), "PUT", Node("/score"), "999",
                   {{"Authorization", "Bearer " + me.secret}})
                  .status,
              401);
    EXPECT_EQ(Get(Node()).body, "null");
}

// The device makes its secret and may send its registration again whenever an answer was lost,
// also after a restart of the server: only that secret is ever accepted for the id.
TEST_F(RecordTree, ADeviceWithItsOwnSecretMayRepeatItsRegistration) {
    // Built by hand instead of through Register, because here the client picks the secret and
    // sends it in the header of the registration itself.
    const Device mine{"device-own", std::string(64, 'a')};
    for (int attempt = 0; attempt < 2; ++attempt) {
        const HttpAnswer a = Send(server.Port(), "POST", "/register/device-own", "", mine.Auth());
        EXPECT_EQ(a.status, 201) << a.body;
        // Comparing the whole object makes any additional member fail the test, not just one
        // called "secret".
        EXPECT_EQ(a.Json(), (json{{"userId", "device-own"}})) << "the secret never comes back";
    }
    const Device other{"device-own", std::string(64, 'b')};
    EXPECT_EQ(Send(server.Port(), "POST", "/register/device-own", "", other.Auth()).status, 403);
    EXPECT_EQ(Send(server.Port(), "POST", "/register/device-own").status, 403);
    EXPECT_EQ(Send(server.Port(), "POST", "/register/device-a", "",
                   Device{"device-a", std::string(64, 'c')}.Auth())
                  .status,
              403)
        << "an id registered without a secret of its own is taken too";
    // A secret of three characters is answered as malformed (400), not as a wrong proof (401 or
    // 403).
    EXPECT_EQ(
        Send(server.Port(), "POST", "/register/short", "", Device{"short", "abc"}.Auth()).status,
        400);
    // The header is made for device-own while the path asks for device-x.
    EXPECT_EQ(Send(server.Port(), "POST", "/register/device-x", "", mine.Auth()).status, 401)
        << "the proof names the id it registers";
    EXPECT_EQ(Send(server.Port(), "PUT", "/UsersV2/device-own/score.json", "3", mine.Auth()).status,
              200);

    // The first process must have ended before a second one opens the same data folder. The new
    // server has a port of its own, so the requests below use restarted.
    server.Signal(SIGTERM);
    server.Wait();
    ServerProcess restarted({"--data-dir", dir.Path()});
    EXPECT_EQ(Send(restarted.Port(), "POST", "/register/device-own", "", mine.Auth()).status, 201);
    EXPECT_EQ(Send(restarted.Port(), "POST", "/register/device-own", "", other.Auth()).status, 403);
}

TEST_F(RecordTree, NamesThatWouldBreakOthersRowsAreRefused) {
    // The first name needs its length of 3, since a plain literal would end at the zero byte and
    // leave just "a". The literal before "evil" is split because the letter e is a hex digit and
    // would be read as part of the escape.
    const std::vector<std::string> bad{std::string("a\0b", 3),
                                       "line\nbreak",
                                       "tab\there",
                                       "\x7f",
                                       "\xc2\x85next",
                                       "\xe2\x80\xae"
                                       "evil",
                                       "\xe2\x81\xa6isolate",
                                       "\xe2\x80\x8fmark"};
    for (const std::string& name : bad) {
        SCOPED_TRACE(json(name).dump());
        // The body is well-formed JSON, so the refusal is about the name itself. The same name is
        // tried by all three ways of writing it: the field alone, the whole record and a merge.
        EXPECT_EQ(Put(Node("/name"), json(name).dump()).status, 400);
        EXPECT_EQ(Put(Node(), json{{"name", name}, {"score", 1}}.dump()).status, 400);
        EXPECT_EQ(
            Send(server.Port(), "PATCH", Node(), json{{"name", name}}.dump(), me.Auth()).status,
            400);
    }
    EXPECT_EQ(Get(Node()).body, "null") << "nothing was stored";
    // Bytes outside ASCII are no reason for refusal in themselves, and an empty name is allowed.
    for (const std::string good :
         {"Zo\xc3\xab", "\xe6\x97\xa5\xe6\x9c\xac", "\xd8\xb9\xd9\x84\xd9\x8a", ""})
        EXPECT_EQ(Put(Node("/name"), json(good).dump()).status, 200) << good;
}

// A client may send any digits for the time of its change; the record keeps the server's.
TEST_F(RecordTree, TheTimeOfAChangeIsTheServers) {
    // Taken before the first write and on the same machine as the server, so a time the server
    // sets afterwards cannot be smaller.
    const int64_t before = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    // "0" and "1" pass the check for digits but lie far below the time taken above; had either
    // been stored, the comparison would fail.
    ASSERT_EQ(Put(Node("/lastUpdateTime"), "\"0\"").status, 200);
    ASSERT_EQ(Put(Node(), json{{"score", 2}, {"lastUpdateTime", "1"}}.dump()).status, 200);
    const std::string stored = Get(Node("/lastUpdateTime")).Json();
    EXPECT_GE(std::stoll(stored), before);
    EXPECT_EQ(Put(Node("/lastUpdateTime"), "\"12x\"").status, 400) << "still digits only";
}

TEST_F(RecordTree, DeviceReachesOnlyItsOwnRecord) {
    // The other record really exists, so the refusals below cannot come from its absence.
    const Device other = Register(server.Port(), "device-b");
    ASSERT_EQ(Send(server.Port(), "PUT", "/UsersV2/device-b/score.json", "7", other.Auth()).status,
              200);
    // In turn: a field of another record, that whole record, the parent of all records, the root,
    // and the device's own id under another top node.
    for (const std::string target : {"/UsersV2/device-b/score.json", "/UsersV2/device-b.json",
                                     "/UsersV2.json", "/.json", "/Other/device-a.json"}) {
        EXPECT_EQ(Put(target, "1").status, 403) << target;
        EXPECT_EQ(Get(target).status, 403) << target;
        EXPECT_EQ(Send(server.Port(), "DELETE", target, "", me.Auth()).status, 403) << target;
    }
    // Still 7: a PUT that got through would have left 1, and a DELETE null.
    EXPECT_EQ(Send(server.Port(), "GET", "/UsersV2/device-b/score.json", "", other.Auth()).body,
              "7");
}

TEST_F(RecordTree, AbsentNodesReadAsNull) {
    EXPECT_EQ(Get(Node()).body, "null");
    ASSERT_EQ(Put(Node("/score"), "5").status, 200);
    // A missing field, a path below a plain number and another missing field all answer 200 with
    // null, not 404.
    for (const std::string below : {"/name", "/score/deeper", "/flag"}) {
        const HttpAnswer a = Get(Node(below));
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body, "null") << below;
    }
}

TEST_F(RecordTree, PutReplacesPatchMergesDeleteRemoves) {
    ASSERT_EQ(Put(Node(), R"({"name":"Ann","score":3,"userId":"device-a","flag":58})").status, 200);
    // A merge changes score, drops flag because its value is null, and leaves name and userId,
    // which it doesn't mention.
    ASSERT_EQ(Send(server.Port(), "PATCH", Node(), R"({"score":9,"flag":null})", me.Auth()).status,
              200);
    EXPECT_EQ(Get(Node()).Json(), json::parse(R"({"name":"Ann","score":9,"userId":"device-a"})"));

    // A PUT of the whole record keeps nothing of the old one: name and userId are gone afterwards.
    ASSERT_EQ(Put(Node(), R"({"score":1})").status, 200);
    EXPECT_EQ(Get(Node()).Json(), json::parse(R"({"score":1})"));

    ASSERT_EQ(Send(server.Port(), "DELETE", Node("/score"), "", me.Auth()).status, 200);
    EXPECT_EQ(Get(Node()).body, "null") << "an emptied record is gone";
}

TEST_F(RecordTree, ServerTimestampAndShallowRead) {
    ASSERT_EQ(Put(Node(), R"({"score":2,"lastUpdateTime":{".sv":"timestamp"}})").status, 200);
    const json record = Get(Node()).Json();
    // The conversion to a string throws if the server stored the time as a number, which fails the
    // test.
    const std::string stamp = record.at("lastUpdateTime");
    EXPECT_GT(std::stoll(stamp), 1700000000000LL) << "milliseconds since 1970, as digits";
    // A shallow read keeps the keys and puts true in place of the values. A plain value has no
    // keys to list, so the read of score below returns 2 itself.
    EXPECT_EQ(Get(Node() + "?shallow=true").Json(),
              json::parse(R"({"lastUpdateTime":true,"score":true})"));
    EXPECT_EQ(Get(Node("/score") + "?shallow=true").body, "2");
    EXPECT_EQ(Put(Node("/lastUpdateTime"), R"({".sv":"other"})").status, 400);
}

TEST_F(RecordTree, FieldsAreTypeChecked) {
    const std::string longName(129, 'x');
    // Values are raw JSON text, so that 1.5 and the quoted "12" reach the server exactly as typed.
    // Several rows sit on both sides of a limit: score takes 9223372036854775807, the largest
    // signed 64-bit number, but not one more; flag takes 183 but not 184; name takes 128
    // characters but not 129.
    const struct {
        const char* field;
        std::string value;
        int status;
    } cases[] = {
        {"score", "0", 200},
        {"score", "9223372036854775807", 200},
        {"score", "-1", 400},
        {"score", "9223372036854775808", 400},
        {"score", "1.5", 400},
        {"score", "\"12\"", 400},
        {"flag", "183", 200},
        {"flag", "184", 400},
        {"flag", "-1", 400},
        {"clientVersion", "-2147483648", 200},
        {"clientVersion", "2147483648", 400},
        {"lastUpdateTime", "\"1700000000000\"", 200},
        {"lastUpdateTime", "1700000000000", 400},
        {"lastUpdateTime", "\"17e3\"", 400},
        {"lastUpdateTime", "\"\"", 400},
        {"name", "\"" + std::string(128, 'x') + "\"", 200},
        {"name", "\"" + longName + "\"", 400},
        {"name", "\"\"", 200},
        {"name", "5", 400},
        {"userId", "\"device-a\"", 200},
        {"userId", "\"device-b\"", 400},
        {"nickname", "\"x\"", 400},
    };
    for (const auto& c : cases) {
        // Empties the record first. Otherwise a refused score of -1 would read back the value
        // stored by the row before, and the check for null would fail.
        Send(server.Port(), "DELETE", Node(), "", me.Auth());
        const HttpAnswer a = Put(Node(std::string("/") + c.field), c.value);
        EXPECT_EQ(a.status, c.status) << c.field << " = " << c.value << ": " << a.body;
        const json stored = Get(Node(std::string("/") + c.field)).Json();
        // The one field whose stored value differs from what was sent. The comparison is strict,
        // so handing back the client's 1700000000000 would fail.
        if (c.status == 200 && std::string(c.field) == "lastUpdateTime")
            EXPECT_GT(std::stoll(stored.get<std::string>()), 1700000000000) << "the server's time";
        else if (c.status == 200)
            EXPECT_EQ(stored, json::parse(c.value)) << c.field;
        else
            EXPECT_TRUE(stored.is_null()) << "refused, yet stored: " << c.field;
    }
    // One bad field refuses the whole record: score is valid here, yet the read at the end must
    // find nothing stored.
    EXPECT_EQ(Put(Node(), R"({"score":1,"flag":999})").status, 400);
    EXPECT_EQ(Put(Node(), "[1,2]").status, 400);
    EXPECT_EQ(Put(Node("/score/x"), "1").status, 400);
    EXPECT_EQ(Get(Node()).body, "null");
}

TEST_F(RecordTree, StaleETagIsRefusedWith412) {
    ASSERT_EQ(Put(Node("/score"), "1").status, 200);
    const HttpAnswer first = Get(Node("/score"));
    // Send stores header names in lower case, so the lookup must use "etag"; at() throws when the
    // header is missing.
    const std::string tag = first.headers.at("etag");
    ASSERT_FALSE(tag.empty());

    auto ifMatch = me.Auth();
    ifMatch["If-Match"] = tag;
    const HttpAnswer fresh = Send(server.Port(), "PUT", Node("/score"), "2", ifMatch);
    ASSERT_EQ(fresh.status, 200) << "the tag was current";

    // The same tag as in the write before, which has since changed the value from 1 to 2.
    const HttpAnswer stale = Send(server.Port(), "PUT", Node("/score"), "3", ifMatch);
    EXPECT_EQ(stale.status, 412);
    EXPECT_TRUE(stale.Json().contains("error"));
    EXPECT_EQ(stale.headers.at("etag"), fresh.headers.at("etag"))
        << "the refusal names the current tag";
    EXPECT_EQ(Send(server.Port(), "DELETE", Node("/score"), "", ifMatch).status, 412);
    EXPECT_EQ(Get(Node("/score")).body, "2");

    auto absent = me.Auth();
    // An absent node has a tag as well, so a client can write on the condition that nothing is
    // there yet.
    absent["If-Match"] = Get(Node("/flag")).headers.at("etag");  // the tag of null
    EXPECT_EQ(Send(server.Port(), "PUT", Node("/flag"), "4", absent).status, 200);
}

TEST_F(RecordTree, BadInputGetsAClear4xxAndStoresNothing) {
    std::string deep;
    // The braces balance, 100 opened and 100 closed, so this body isn't refused for broken syntax.
    for (int i = 0; i < 100; ++i) deep += "{\"a\":";
    deep += "1";
    for (int i = 0; i < 100; ++i) deep += "}";
    const struct {
        const char* what;
        std::string target, body;
        int status;
    } cases[] = {
        {"not JSON", "", R"({"score":)", 400},
        {"trailing garbage", "", R"({"score":1} x)", 400},
        {"deep nesting", "", deep, 400},
        {"invalid UTF-8", "/name", "\"\xff\xfe\"", 400},
        {"overlong UTF-8", "/name", "\"\xc0\xaf\"", 400},
        {"huge body", "/name", "\"" + std::string(20000, 'x') + "\"", 413},
        {"bad key", "", R"({"a.b":1})", 400},
        {"control character in key", "", "{\"a\\u0001\":1}", 400},
        {"key over 768 bytes", "", "{\"" + std::string(769, 'k') + "\":1}", 400},
    };
    for (const auto& c : cases) {
        const HttpAnswer a = Put(Node(c.target), c.body);
        EXPECT_EQ(a.status, c.status) << c.what;
        // A body that isn't JSON parses to a discarded value, for which contains() is false, so
        // this fails without throwing.
        EXPECT_TRUE(a.Json().contains("error")) << c.what << ": " << a.body;
    }
    // These paths lie outside the device's own record, yet the answer is 400 and not 403: a
    // malformed path is refused before access is judged.
    for (const std::string& target : std::vector<std::string>{
             "/UsersV2/a%2Fb.json", "/UsersV2/a$b.json", "/UsersV2/a%ZZ.json", "/UsersV2/%01.json",
             "/UsersV2/" + std::string(769, 'k') + ".json"})
        EXPECT_EQ(Get(target).status, 400) << target;
    EXPECT_EQ(Get(Node()).body, "null");
}

}  // namespace
}  // namespace server_test
