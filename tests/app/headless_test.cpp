#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game_process.h"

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
        const ChildResult r = PlayHeadless(commands, dataDir, extraArgs);
        EXPECT_TRUE(r.started);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<json> answers = JsonLines(r.out);
        EXPECT_EQ(answers.size(), commands.size()) << r.out;
        return answers;
    }

    static const json* CubeWithId(const json& state, const json& id) {
        for (const json& c : state["cubes"])
            if (c["id"] == id) return &c;
        return nullptr;
    }
    static std::vector<json> CubesTagged(const json& state, const std::string& tag) {
        std::vector<json> out;
        for (const json& c : state["cubes"])
            if (c["active"] == true && c["tag"] == tag) out.push_back(c);
        return out;
    }
};

const std::vector<std::string> kDragAndThrow = {
    R"({"cmd":"advance","seconds":1})",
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
    ASSERT_EQ(answers.size(), kDragAndThrow.size());
    for (size_t i = 0; i < answers.size(); ++i) {
        if (answers[i].contains("ok")) {
            EXPECT_EQ(answers[i]["ok"], true) << kDragAndThrow[i];
        }
    }

    const json& thrownState = answers[5];
    EXPECT_TRUE(thrownState["Gameplay"]["currentCube"].is_null());
    EXPECT_EQ(thrownState["Gameplay"]["spawningNewCube"], true);
    EXPECT_NEAR(thrownState["Gameplay"]["lastCubeThrownPos"].get<double>(), 1.7, 0.01);
    const std::vector<json> flying = CubesTagged(thrownState, "Throwing");
    ASSERT_EQ(flying.size(), 1u) << thrownState.dump();
    const json& cube = flying[0];
    EXPECT_EQ(cube["isThrowing"], false);
    EXPECT_EQ(cube["trail"], true);
    EXPECT_EQ(cube["targetLine"], false);
    EXPECT_NEAR(cube["position"][0].get<double>(), 1.7, 0.01);
    EXPECT_NEAR(cube["position"][2].get<double>(), 1.4, 0.5);
    EXPECT_NEAR(cube["velocity"][0].get<double>(), 0.0, 0.1);
    EXPECT_NEAR(cube["velocity"][2].get<double>(), 20.0, 0.5);
    EXPECT_THAT(thrownState["GameController"]["activeCubesList"], Contains(cube["id"]));

    const json& laterState = answers[7];
    const json& nextId = laterState["Gameplay"]["currentCube"];
    ASSERT_FALSE(nextId.is_null()) << "a new throwing cube 0.5 s after the release";
    EXPECT_NE(nextId, cube["id"]);
    const json* next = CubeWithId(laterState, nextId);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ((*next)["isThrowing"], true);
    EXPECT_NEAR((*next)["position"][0].get<double>(), 1.7, 0.01);
    EXPECT_NE((*next)["phase"], cube["phase"]);
}

TEST_F(HeadlessTest, TheSameSeedPlaysTheSameGame) {
    const std::vector<json> first = Run(kDragAndThrow, dir.File("one"));
    const std::vector<json> second = Run(kDragAndThrow, dir.File("two"));
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << kDragAndThrow[i];
}

TEST_F(HeadlessTest, QuittingStoresTheBoardForTheNextRun) {
    Run(kDragAndThrow);
    const std::vector<json> answers =
        Run({R"({"cmd":"advance","seconds":0.5})", R"({"cmd":"state"})"});
    ASSERT_EQ(answers.size(), 2u);
    const json& state = answers[1];
    EXPECT_TRUE(state["prefs"].contains("ActiveCubesList"));
    EXPECT_EQ(state["GameController"]["activeCubesList"].size(), 1u) << "the thrown cube is back";
    const std::vector<json> onBoard = CubesTagged(state, "Onboard");
    ASSERT_EQ(onBoard.size(), 1u);
    EXPECT_NEAR(onBoard[0]["position"][0].get<double>(), 1.7, 0.3);
    EXPECT_GT(onBoard[0]["position"][2].get<double>(), 5.0) << "where it came to rest";
}

TEST_F(HeadlessTest, BadCommandsAreAnsweredAndPlayGoesOn) {
    const std::vector<std::string> commands = {
        R"(not json at all)",
        R"({"cmd":"fly"})",
        R"({"cmd":"pointer","action":"wiggle","world":[0,3]})",
        R"({"cmd":"pointer","action":"press"})",
        R"({"cmd":"advance","seconds":-3})",
        R"({"cmd":"set","pref":"PlayerScore","text":"5"})",
        R"({"cmd":"advance","seconds":0.1})",
        R"({"cmd":"state"})",
    };
    const std::vector<json> answers = Run(commands);
    ASSERT_EQ(answers.size(), commands.size());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(answers[i]["ok"], false) << commands[i];
        EXPECT_TRUE(answers[i]["error"].is_string()) << commands[i];
    }
    EXPECT_THAT(answers[0]["error"].get<std::string>(), HasSubstr("bad command"));
    EXPECT_EQ(answers[4]["frames"], 0);
    EXPECT_EQ(answers[5]["ok"], false) << "the scene has started by then";
    EXPECT_EQ(answers[6]["frames"], 6);
    EXPECT_FALSE(answers[7]["Gameplay"]["currentCube"].is_null()) << "the game still runs";
}

TEST_F(HeadlessTest, TheScreenIsTheWindowsUnlessTheCommandLineSizesIt) {
    const std::vector<std::string> commands = {
        R"({"cmd":"state"})",
        R"({"cmd":"pointer","action":"press","world":[0,3]})",
    };
    const std::vector<json> window = Run(commands, DataDir());
    ASSERT_EQ(window.size(), commands.size());
    EXPECT_EQ(window[0]["screen"], json({{"width", 540}, {"height", 960}, {"dpi", 210.0}}));
    EXPECT_NEAR(window[1]["screen"][0].get<double>(), 270.0, 0.5) << "the middle of the screen";

    const std::vector<json> sized =
        Run(commands, dir.File("sized"), {"--width", "600", "--height", "1000"});
    ASSERT_EQ(sized.size(), commands.size());
    EXPECT_EQ(sized[0]["screen"]["width"], 600);
    EXPECT_EQ(sized[0]["screen"]["height"], 1000);
    EXPECT_NEAR(sized[1]["screen"][0].get<double>(), 300.0, 0.5);
}

}  // namespace
