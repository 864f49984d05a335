/*
 * Plays the built game as a child process through JSON commands and checks the answers it prints.
 * Run feeds the commands in as standard input and returns the parsed answers in the same order, so
 * a test finds the answer to a command at that command's index, and a command added in the middle
 * shifts the later ones. Runs share nothing but their data directory: two on the same one continue
 * each other, while tests that compare runs give each its own. The Without... helpers remove what
 * may differ between two runs of one seed before the answers are compared.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game_process.h"
#include "platform/localization/system_locale.h"
#include "platform/prefs/preference_store.h"
#include "ui/languages.h"

namespace {

using nlohmann::json;
using testing::Contains;
using testing::HasSubstr;

/// Runs the built game headless on its own data directory, one JSON command a line.
class HeadlessTest : public GameProcessTest {
  protected:
    /// The answers to `commands`, one JSON object per command.
    std::vector<json> Run(const std::vector<std::string>& commands, const std::string& dataDir = "",
                          const std::vector<std::string>& extraArgs = {}) {
        // An empty `dataDir` means DataDir(), so two calls without one play on the same stored
        // preferences.
        const ChildResult r = PlayHeadless(commands, dataDir, extraArgs);
        EXPECT_TRUE(r.started);
        // The exit code is 0 even when commands were refused: a bad command shows in its own
        // answer, not in how the process ends.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<json> answers = JsonLines(r.out);
        // These checks do not stop the test, so callers that index the answers assert the size
        // again first.
        EXPECT_EQ(answers.size(), commands.size()) << r.out;
        return answers;
    }

    // Returns a pointer into `state`, valid only as long as that object lives unchanged, or null
    // when no cube has the id. Tests assert on it before they follow it.
    static const json* CubeWithId(const json& state, const json& id) {
        for (const json& c : state["cubes"])
            if (c["id"] == id) return &c;
        return nullptr;
    }
    // Returns copies of the matching cubes in the order of the state's list. Cubes that are not
    // active are passed over even if they carry the tag.
    static std::vector<json> CubesTagged(const json& state, const std::string& tag) {
        std::vector<json> out;
        for (const json& c : state["cubes"])
            if (c["active"] == true && c["tag"] == tag) out.push_back(c);
        return out;
    }
};

const std::vector<std::string> kDragAndThrow = {
    // a stored empty board: the game starts without a start scenario
    R"({"cmd":"set","pref":"ActiveCubesList","text":""})",
    R"({"cmd":"advance","seconds":6})",  // the five-second loading screen, and a second
    R"({"cmd":"pointer","action":"press","world":[0,3]})",
    R"({"cmd":"pointer","action":"move","world":[1,3]})",
    R"({"cmd":"advance","seconds":0.5})",
    R"({"cmd":"pointer","action":"release","world":[1,3]})",
    R"({"cmd":"state"})",
    R"({"cmd":"advance","seconds":0.6})",
    R"({"cmd":"state"})",
    R"({"cmd":"app","event":"quit"})",
};

TEST_F(HeadlessTest, ADragAndReleaseThrowsTheCubeAndBringsTheNext) {
    const std::vector<json> answers = Run(kDragAndThrow);
    // Must hold before the fixed indexes 6 and 8 below are read, since Run only notes a wrong
    // count and goes on.
    ASSERT_EQ(answers.size(), kDragAndThrow.size());
    for (size_t i = 0; i < answers.size(); ++i) {
        // An answer without "ok" is left alone; reading a missing key of a const json object is
        // not allowed, hence the test with contains.
        if (answers[i].contains("ok")) {
            EXPECT_EQ(answers[i]["ok"], true) << kDragAndThrow[i];
        }
    }

    // The state asked for straight after the release, with no time advanced between, so the throw
    // has to happen within the release command itself.
    const json& thrownState = answers[6];
    EXPECT_TRUE(thrownState["Gameplay"]["currentCube"].is_null());
    EXPECT_EQ(thrownState["Gameplay"]["spawningNewCube"], true);
    // The pointer went from x 0 to x 1 and the cube is expected at 1.7, so the cube's travel is
    // not the pointer's one to one.
    EXPECT_NEAR(thrownState["Gameplay"]["lastCubeThrownPos"].get<double>(), 1.7, 0.01);
    const std::vector<json> flying = CubesTagged(thrownState, "Throwing");
    ASSERT_EQ(flying.size(), 1u) << thrownState.dump();
    const json& cube = flying[0];
    // Despite its "Throwing" tag the cube in flight has this flag off; the next cube, still
    // waiting for its throw, has it on.
    EXPECT_EQ(cube["isThrowing"], false);
    EXPECT_EQ(cube["trail"], true);
    EXPECT_EQ(cube["targetLine"], false);
    EXPECT_NEAR(cube["position"][0].get<double>(), 1.7, 0.01);
    EXPECT_NEAR(cube["position"][2].get<double>(), 1.4, 0.5);
    // The throw goes straight along z at about 20, with no sideways speed left over from the drag.
    EXPECT_NEAR(cube["velocity"][0].get<double>(), 0.0, 0.1);
    EXPECT_NEAR(cube["velocity"][2].get<double>(), 20.0, 0.5);
    EXPECT_THAT(thrownState["GameController"]["activeCubesList"], Contains(cube["id"]));

    // The state 0.6 s after the release, just past the half second that the next cube takes to
    // appear.
    const json& laterState = answers[8];
    const json& nextId = laterState["Gameplay"]["currentCube"];
    ASSERT_FALSE(nextId.is_null()) << "a new throwing cube 0.5 s after the release";
    EXPECT_NE(nextId, cube["id"]);
    const json* next = CubeWithId(laterState, nextId);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ((*next)["isThrowing"], true);
    // The new cube starts at the x where the last one was let go, not back in the middle.
    EXPECT_NEAR((*next)["position"][0].get<double>(), 1.7, 0.01);
    EXPECT_NE((*next)["phase"], cube["phase"]);
}

TEST_F(HeadlessTest, TheKeysAimAndThrowAndTheWheelScrollsTheFlagList) {
    const std::vector<std::string> commands = {
        R"({"cmd":"set","pref":"ActiveCubesList","text":""})",
        R"({"cmd":"advance","seconds":6})",
        R"({"cmd":"aim","value":-1})",
        R"({"cmd":"advance","seconds":0.2})",
        R"({"cmd":"aim","value":0})",
        R"({"cmd":"state"})",
        R"({"cmd":"key","key":"throw"})",
        R"({"cmd":"state"})",
        R"({"cmd":"aim","value":3})",
        R"({"cmd":"click","widget":"settingsButton"})",
        R"({"cmd":"click","widget":"changeFlagButton"})",
        R"({"cmd":"wheel","screen":[270,480],"notches":-3})",
        R"({"cmd":"wheel","screen":[5,5],"notches":-3})",
        R"({"cmd":"state"})",
    };
    const std::vector<json> answers = Run(commands);
    ASSERT_EQ(answers.size(), commands.size());
    const json& aimed = answers[5];
    const json* cube = CubeWithId(aimed, aimed["Gameplay"]["currentCube"]);
    ASSERT_NE(cube, nullptr);
    // Kept for the throw below: the key has to release the cube at the x where the aim left it.
    const double x = (*cube)["position"][0].get<double>();
    // Full left for 0.2 s should give about -0.8, which is 4 m a second. The limits -0.5 and -1.2
    // leave room for the cube getting up to speed and coming to rest.
    EXPECT_LT(x, -0.5) << "a fifth of a second of left moves the cube about 0.8 m";
    EXPECT_GT(x, -1.2);
    const json& thrown = answers[7];
    EXPECT_TRUE(thrown["Gameplay"]["currentCube"].is_null());
    EXPECT_NEAR(thrown["Gameplay"]["lastCubeThrownPos"].get<double>(), x, 0.01);
    EXPECT_EQ(answers[8]["ok"], false) << "an aim past full lean is refused";
    // The first wheel turn is at [270,480], the middle of the 540x960 screen, where the flag list
    // is open; the second, at [5,5], is accepted but finds nothing to scroll.
    EXPECT_EQ(answers[11]["scrolled"], true) << answers[11];
    EXPECT_EQ(answers[12]["scrolled"], false) << "nothing to scroll in the corner";
}

// The network's answers come in real time, so the log lines they cause (the remote
// configuration's fetch failing where no service runs) land in whichever frame they reach; the
// game itself does not depend on them here, and everything else must match.
json WithoutNetworkLines(json answer) {
    // Answers without a log pass through unchanged, so the helper can be applied to the answer of
    // any command.
    if (answer.contains("log") && answer["log"].is_array()) {
        json kept = json::array();
        for (const json& line : answer["log"])
            if (line.get<std::string>().rfind("Remote config", 0) != 0) kept.push_back(line);
        answer["log"] = kept;
    }
    return answer;
}

// Reminders are set for 20:00 some days from now, keeping the seconds of the moment of the
// start: two runs a second apart differ there and nowhere else.
json WithoutWallClock(json answer) {
    // Erasing a key that is not there does nothing, so a state without a stored reminder time is
    // fine too.
    if (answer.contains("prefs")) answer["prefs"].erase("fireTimeDateWR");
    if (answer.contains("notifications"))
        for (json& reminder : answer["notifications"]["schedule"]) reminder.erase("fireTime");
    // Here the words may stand anywhere in a line, unlike the network lines, which are known by
    // how they begin.
    if (answer.contains("log") && answer["log"].is_array()) {
        json kept = json::array();
        for (const json& line : answer["log"])
            if (line.get<std::string>().find("DateTime: ") == std::string::npos)
                kept.push_back(line);
        answer["log"] = kept;
    }
    return answer;
}

// Two data directories are two installs: each has its own device identifier, and with it its
// own default nickname. Where it shows is checked here and left out of the comparison.
json WithoutInstallIdentity(json answer) {
    if (!answer.contains("prefs")) return answer;
    // A copy and not a reference, because the entry is erased two lines on while the name is still
    // needed for the labels.
    const json name = answer["prefs"]["nick-name"];
    EXPECT_TRUE(name.is_string() && name.get<std::string>().size() == 11) << name;
    answer["prefs"].erase("nick-name");
    for (const char* label : {"nickNameText", "settingsNickNameText"}) {
        // Each label is compared with the stored name before its text is removed, so a label
        // showing another name still fails the test.
        EXPECT_EQ(answer["ui"][label]["text"], name) << label;
        answer["ui"][label].erase("text");
    }
    if (answer.contains("ProfileHandler")) {
        EXPECT_EQ(answer["ProfileHandler"]["NickNameText"], name);
        // The whole section goes once its name is checked, so a difference in any other part of it
        // is not seen by the comparison.
        answer.erase("ProfileHandler");
    }
    return answer;
}

TEST_F(HeadlessTest, TheSameSeedPlaysTheSameGame) {
    // Each run gets a fresh directory; on a shared one the second would start from the preferences
    // that the first stored.
    const std::vector<json> first = Run(kDragAndThrow, dir.File("one"));
    const std::vector<json> second = Run(kDragAndThrow, dir.File("two"));
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(WithoutWallClock(WithoutInstallIdentity(WithoutNetworkLines(first[i]))),
                  WithoutWallClock(WithoutInstallIdentity(WithoutNetworkLines(second[i]))))
            << kDragAndThrow[i];
}

TEST_F(HeadlessTest, QuittingStoresTheBoardForTheNextRun) {
    // The answers are not needed, only the board stored by the quit command at the end. The next
    // Run uses the same data directory and so finds it.
    Run(kDragAndThrow);
    const std::vector<json> answers =
        Run({R"({"cmd":"advance","seconds":5.5})", R"({"cmd":"state"})"});
    ASSERT_EQ(answers.size(), 2u);
    const json& state = answers[1];
    EXPECT_TRUE(state["prefs"].contains("ActiveCubesList"));
    // One cube and not two: the first run ended with another cube waiting to be thrown, and that
    // one is not part of the stored board.
    EXPECT_EQ(state["GameController"]["activeCubesList"].size(), 1u) << "the thrown cube is back";
    // The cube was tagged "Throwing" when it was let go and has to come back as "Onboard".
    const std::vector<json> onBoard = CubesTagged(state, "Onboard");
    ASSERT_EQ(onBoard.size(), 1u);
    EXPECT_NEAR(onBoard[0]["position"][0].get<double>(), 1.7, 0.3);
    EXPECT_GT(onBoard[0]["position"][2].get<double>(), 5.0) << "where it came to rest";
}

// One line sent as it stands, which need not be JSON or even UTF-8, and the complaint expected for
// it.
struct BadCommand {
    std::string line;
    std::string error;  ///< a part of the error the answer must give
};

// `set` commands first: they are refused once the scene has started.
const std::vector<BadCommand> kBadCommands = {
    {"not json at all", "bad command"},
    {"\xff{\"cmd\":\"state\"}", "not UTF-8"},
    {R"({"cmd":"set","pref":"Nickname","text":")"
     "\xc3"
     R"("})",
     "not UTF-8"},
    {R"({"cmd":"set","pref":"Nickname","text":"ok")"
     "\xed\xa0\x80"
     R"("})",
     "not UTF-8"},
    {"[1,2]", "a command is an object"},
    {R"({"cmd":7})", "a command is an object"},
    {R"({"cmd":"set","pref":"Big","int":99999999999})", "from -2147483648 to 2147483647"},
    {R"({"cmd":"set","pref":"Big","int":2147483648})", "from -2147483648 to 2147483647"},
    {R"({"cmd":"set","pref":"Big","int":-2147483649})", "from -2147483648 to 2147483647"},
    {R"({"cmd":"set","pref":"Big","int":1.5})", "from -2147483648 to 2147483647"},
    {R"({"cmd":"set","pref":"Big","int":1,"text":"1"})", "one of"},
    {R"({"cmd":"set","int":1})", "needs \"pref\""},
    {R"({"cmd":"fly"})", "unknown command \"fly\": use advance, pointer"},
    {R"({"cmd":"advance","seconds":-3})", "from 0 to 86400"},
    {R"({"cmd":"advance","seconds":"1"})", "from 0 to 86400"},
    {R"({"cmd":"advance"})", "from 0 to 86400"},
    {R"({"cmd":"advance","seconds":1e12})", "from 0 to 86400"},
    {R"({"cmd":"advance","seconds":86400.5})", "from 0 to 86400"},
    {R"({"cmd":"pointer","action":"wiggle","world":[0,3]})", "use press, move or release"},
    {R"({"cmd":"pointer","world":[0,3]})", "press, move or release"},
    {R"({"cmd":"pointer","action":"press"})", "needs \"world\" or \"screen\""},
    {R"({"cmd":"pointer","action":"press","world":[0,"a"]})", "two finite numbers"},
    {R"({"cmd":"pointer","action":"press","world":[0]})", "two finite numbers"},
    {R"({"cmd":"pointer","action":"press","world":[1e39,3]})", "two finite numbers"},
    {R"({"cmd":"pointer","action":"press","world":[100,3]})", "off the screen"},
    {R"({"cmd":"pointer","action":"press","screen":[-1,300]})", "outside the 540x960 screen"},
    {R"({"cmd":"pointer","action":"press","screen":[270,960.5]})", "outside the 540x960 screen"},
    {R"({"cmd":"pointer","action":"press","screen":[270,null]})", "two finite numbers"},
    {R"({"cmd":"key","key":"space"})", "\"back\""},
    {R"({"cmd":"app","event":"explode"})", "use focusLost, focusGained, pause, resume or quit"},
    {R"({"cmd":"click","widget":3})", "needs \"widget\""},
    {R"({"cmd":"advance","seconds":0.1,"paced":"yes"})", "\"paced\" is true or false"},
    {R"({"cmd":"set","pref":"PlayerScore","text":"5"})", "before the scene starts"},
};

TEST_F(HeadlessTest, BadCommandsAreAnsweredAndPlayGoesOn) {
    // The two ends of the 32-bit range are still accepted, while kBadCommands holds the values one
    // step beyond each. They go first because "set" is refused after the scene has started.
    std::vector<std::string> commands = {R"({"cmd":"set","pref":"Top","int":2147483647})",
                                         R"({"cmd":"set","pref":"Bottom","int":-2147483648})"};
    // Many of these miss by a little: 86400.5 seconds against 86400, or y 960.5 on a screen 960
    // high. 1e39 is finite as a double but too large for a float, whose limit is about 3.4e38. The
    // bytes ed a0 80 would encode a surrogate, which UTF-8 forbids.
    for (const BadCommand& c : kBadCommands) commands.push_back(c.line);
    commands.push_back(R"({"cmd":"advance","seconds":5.2})");  // past the loading screen
    commands.push_back(R"({"cmd":"state"})");
    const std::vector<json> answers = Run(commands);
    ASSERT_EQ(answers.size(), commands.size());

    EXPECT_EQ(answers[0]["ok"], true);
    EXPECT_EQ(answers[1]["ok"], true);
    for (size_t i = 0; i < kBadCommands.size(); ++i) {
        // The answers to the two good "set" commands come first, so bad command i has its answer
        // at i + 2.
        const json& answer = answers[i + 2];
        EXPECT_EQ(answer["ok"], false) << kBadCommands[i].line;
        ASSERT_TRUE(answer["error"].is_string()) << kBadCommands[i].line;
        EXPECT_THAT(answer["error"].get<std::string>(), HasSubstr(kBadCommands[i].error))
            << kBadCommands[i].line;
    }
    const json& advance = answers[answers.size() - 2];
    EXPECT_EQ(advance["ok"], true);
    // 5.2 seconds at 60 frames a second are 312 frames.
    EXPECT_EQ(advance["frames"], 312);
    const json& state = answers.back();
    EXPECT_FALSE(state["Gameplay"]["currentCube"].is_null()) << "the game still runs";
    // This counter runs from the start of the game, so it equals the 312 frames of the one good
    // advance only if the refused ones added none.
    EXPECT_EQ(state["frame"], 312) << "no refused command ran a frame";
    EXPECT_EQ(state["prefs"]["Top"], 2147483647);
    EXPECT_EQ(state["prefs"]["Bottom"], -2147483648);
    // A refused "set" must leave nothing behind, not even a value cut to fit the range or the text
    // up to its bad byte.
    EXPECT_FALSE(state["prefs"].contains("Big"));
    EXPECT_FALSE(state["prefs"].contains("Nickname"));
}

// A line far past any command's length is refused without being held whole, and the session
// goes on with the next line.
TEST_F(HeadlessTest, ALineTooLongIsRefusedAndTheNextOneRuns) {
    // The text alone is 3145728 bytes, a good megabyte over the limit of 2097152.
    const std::string huge =
        R"({"cmd":"set","pref":"Big","text":")" + std::string(3 * 1024 * 1024, 'x') + R"("})";
    // Run expects two answers for two lines, so the rest of the long line must not be taken for
    // further commands.
    const std::vector<json> answers = Run({huge, R"({"cmd":"state"})"});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["ok"], false);
    EXPECT_THAT(answers[0]["error"].get<std::string>(), HasSubstr("longer than 2097152 bytes"));
    EXPECT_FALSE(answers[1]["prefs"].contains("Big"));
}

TEST_F(HeadlessTest, StoredTextsThatAreNotUtf8AreShownDamaged) {
    // No game has run in this directory yet, so the test makes it before opening a store there.
    std::filesystem::create_directories(DataDir());
    {
        // written by something other than the game: the store takes any bytes
        platform::PreferenceStore store(DataDir() + "/prefs.sqlite");
        // The byte c3 starts a two-byte character and nothing follows it. The store is closed at
        // the end of this block, before the game opens the same file.
        store.SetString("Nickname", "caf\xc3");
        store.SetString("Language", "\xff\xfe");
        // Here c3 has its second byte a9 and the two make a valid é, so this text has to come
        // through unchanged.
        store.SetString("Motto", "caf\xc3\xa9");
    }
    // One state before any time has passed and one after the loading screen, to show that starting
    // the scene neither trips over the damaged texts nor repairs them.
    const std::vector<json> answers =
        Run({R"({"cmd":"state"})", R"({"cmd":"advance","seconds":5.5})", R"({"cmd":"state"})"});
    ASSERT_EQ(answers.size(), 3u);
    for (const json& state : {answers[0], answers[2]}) {
        const json& prefs = state["prefs"];
        // The doubled braces make a JSON object with the key "damaged". It stands in for the text
        // because JSON cannot carry bytes that are not UTF-8.
        EXPECT_EQ(prefs["Nickname"], json({{"damaged", "not UTF-8"}})) << prefs;
        EXPECT_EQ(prefs["Motto"], "caf\xc3\xa9");
    }
    EXPECT_EQ(answers[1]["ok"], true);
    EXPECT_FALSE(answers[2]["Gameplay"]["currentCube"].is_null()) << "the game still runs";
    // a damaged language is no language: the desktop's is used, and the value stays stored
    EXPECT_EQ(answers[2]["Localization"]["currentLanguage"],
              LanguageForLocale(platform::SystemLocale()));
    EXPECT_EQ(answers[2]["prefs"]["Language"], json({{"damaged", "not UTF-8"}}));
}

TEST_F(HeadlessTest, TheSettingsScreenIsPlayedThroughClicksAndItsDropdown) {
    std::vector<std::string> commands = {
        R"({"cmd":"set","pref":"Language","text":"Korean"})",
        R"({"cmd":"advance","seconds":5.5})",
        R"({"cmd":"click","widget":"settingsButton"})",
        R"({"cmd":"choose","widget":"fpsDropdown","option":0})",
        R"({"cmd":"choose","widget":"fpsDropdown","option":2})",  // gone on a 60 Hz screen
        R"({"cmd":"choose","widget":"retryButton","option":0})",
        R"({"cmd":"choose","widget":"fpsDropdown"})",
    };
    // The panel is expected after ten clicks on this button, and the count is checked below.
    for (int i = 0; i < 10; ++i) commands.push_back(R"({"cmd":"click","widget":"adminButton"})");
    commands.push_back(R"({"cmd":"state"})");
    const std::vector<json> answers = Run(commands);
    ASSERT_EQ(answers.size(), commands.size());
    EXPECT_EQ(answers[3], json({{"ok", true}, {"landed", true}}));
    // An option that the list does not have is no error: the command is fine but nothing lands,
    // and the 30 chosen before stays. A widget that is no dropdown, or a missing "option", is an
    // error.
    EXPECT_EQ(answers[4], json({{"ok", true}, {"landed", false}}));
    EXPECT_THAT(answers[5]["error"].get<std::string>(), HasSubstr("no dropdown \"retryButton\""));
    EXPECT_THAT(answers[6]["error"].get<std::string>(), HasSubstr("\"option\""));

    const json& state = answers.back();
    EXPECT_EQ(state["Localization"]["currentLanguage"], "Korean");
    // Option 0 is the entry "30". The frame rate and the stored preference hold the rate itself,
    // while the dropdown's value is the index 0.
    EXPECT_EQ(state["targetFrameRate"], 30);
    EXPECT_EQ(state["prefs"]["PreffedFPSValue"], 30);
    EXPECT_EQ(state["ui"]["fpsDropdown"]["value"], 0);
    EXPECT_EQ(state["ui"]["fpsDropdown"]["options"], json({"30", "60"}));
    EXPECT_EQ(state["ui"]["adminPanel"]["shown"], true);
    EXPECT_EQ(state["Settings"]["adminPanel"], true);
    EXPECT_EQ(state["Settings"]["adminClickCount"], 10);
    EXPECT_EQ(state["Settings"]["changeNameScreen"], false) << "there, and closed";
    EXPECT_EQ(state["Settings"]["adminPanelTicks"], json({false, false}));
    EXPECT_EQ(state["ui"]["playerScoreUIText"]["font"], "NotoSansCJKkr-Bold1");
}

TEST_F(HeadlessTest, ANameIsTypedIntoTheChangeNameScreenAndSaved) {
    std::vector<std::string> commands = {
        R"({"cmd":"set","pref":"nick-name","text":"Sam"})",
        R"({"cmd":"advance","seconds":5.5})",
        R"({"cmd":"type","text":"ignored"})",  // no field is being edited
        R"({"cmd":"click","widget":"settingsButton"})",
        R"({"cmd":"click","widget":"changeNameButton"})",
        R"({"cmd":"click","widget":"nickNameInputField"})",
        R"({"cmd":"key","key":"backspace"})",
        R"({"cmd":"type","text":"ra & Zoë"})",
        R"({"cmd":"key","key":"return"})",
        R"({"cmd":"click","widget":"changeNameConfirmButton"})",
        R"({"cmd":"state"})",
    };
    // The texts sent by "type" before a field was clicked must leave no trace; this is why the
    // first one is a word that would show up in the name.
    const std::vector<json> answers = Run(commands, dir.File("typing"));
    ASSERT_EQ(answers.size(), commands.size());
    EXPECT_EQ(answers[2]["typed"], false);
    EXPECT_EQ(answers[5]["landed"], true);
    EXPECT_EQ(answers[7]["typed"], true);
    const json& state = answers.back();
    // "Sam" loses its last letter to the backspace and becomes "Sa", and typing "ra & Zoë" makes
    // it "Sara & Zoë". The return key and the confirm button come after, and the name must be the
    // same in the store and on both labels.
    EXPECT_EQ(state["prefs"]["nick-name"], "Sara & Zoë");
    EXPECT_EQ(state["ProfileHandler"]["nameLabels"]["nickNameText"], "Sara & Zoë");
    EXPECT_EQ(state["ui"]["settingsNickNameText"]["text"], "Sara & Zoë");
    // Confirming saves the name but leaves the screen open.
    EXPECT_EQ(state["Settings"]["changeNameScreen"], true);
}

TEST_F(HeadlessTest, TheScreenIsTheWindowsUnlessTheCommandLineSizesIt) {
    const std::vector<std::string> commands = {
        R"({"cmd":"state"})",
        R"({"cmd":"pointer","action":"press","world":[0,3]})",
        R"({"cmd":"pointer","action":"release","screen":[599,999]})",
    };
    // The same commands are run twice, first with no size given, so that any difference in the
    // answers comes from the size options.
    const std::vector<json> window = Run(commands, DataDir());
    ASSERT_EQ(window.size(), commands.size());
    EXPECT_EQ(window[0]["screen"], json({{"width", 540}, {"height", 960}, {"dpi", 210.0}}));
    EXPECT_NEAR(window[1]["screen"][0].get<double>(), 270.0, 0.5) << "the middle of the screen";
    EXPECT_EQ(window[2]["ok"], false) << "beyond 540x960";

    const std::vector<json> sized =
        Run(commands, dir.File("sized"), {"--width", "600", "--height", "1000"});
    ASSERT_EQ(sized.size(), commands.size());
    EXPECT_EQ(sized[0]["screen"]["width"], 600);
    EXPECT_EQ(sized[0]["screen"]["height"], 1000);
    // World x 0 stays in the middle at any width: 270 of 540 before, 300 of 600 now.
    EXPECT_NEAR(sized[1]["screen"][0].get<double>(), 300.0, 0.5);
    // The point [599,999] lies just inside 600x1000, though it was refused on the default screen.
    EXPECT_EQ(sized[2]["ok"], true);
}

}  // namespace
