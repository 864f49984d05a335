// A data directory that cannot be written is played with what it holds: the stored score, best
// score and board are all there, with one warning, and nothing in it changes.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_process.h"
#include "platform/prefs/preference_store.h"

namespace {

using testing::Contains;
using testing::HasSubstr;

// Reads the file's bytes unchanged, so that two reads can be compared exactly; a file that cannot
// be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Three cubes joined by "!", each as phase?position?rotation. The highest phase, 9, matches the
// CurrentPhase stored with it.
constexpr const char* kBoard =
    "3?(0.52, 0.98, 9.41)?(0.00, 90.00, 0.00)!5?(-1.20, 0.98, 11.00)?(0.00, 0.00, 0.00)"
    "!9?(1.20, 0.98, 12.50)?(0.00, 0.00, 0.00)";

class ReadOnlySaveTest : public GameProcessTest {
  protected:
    /// The game, as the unprivileged user nobody when the tests run as root (for whom no
    /// permission holds).
    ChildLaunch Unprivileged(std::vector<std::string> args, std::string inputFile) const {
        ChildLaunch launch = Launch(std::move(args), std::move(inputFile));
        if (::geteuid() == 0) {
            // setpriv takes its own options first, then the program to run and that program's
            // arguments, so all four go before the game's. The game's path must be copied here,
            // before launch.program is overwritten.
            launch.args.insert(launch.args.begin(), {"--reuid=65534", "--regid=65534",
                                                     "--clear-groups", launch.program});
            launch.program = "/usr/bin/setpriv";
        }
        return launch;
    }

    /// Whether the user nobody can read the game's own files: a checkout below a private
    /// folder (mktemp's, a home directory) keeps them from it, and the game then cannot start.
    static bool UnprivilegedCanReadTheGame() {
        const std::string check =
            "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/test -r '" +
            std::string(CUBE_DATA_DIR) + "/themes.json'";
        return std::system(check.c_str()) == 0;
    }
};

TEST_F(ReadOnlySaveTest, AReadOnlyDataDirectoryIsPlayedWithItsStoredGame) {
    if (::geteuid() == 0 && !UnprivilegedCanReadTheGame())
        GTEST_SKIP()
            << "run as root, and the user nobody cannot read " << CUBE_DATA_DIR
            << " (a folder above the checkout is private): the game cannot start as nobody";
    ASSERT_TRUE(std::filesystem::create_directories(DataDir()));
    const std::string file = DataDir() + "/prefs.sqlite";
    {
        platform::PreferenceStore store(file);
        store.SetString("PlayerScore", "517");
        store.SetString("PlayerBestScore", "900");
        store.SetInt("CurrentPhase", 9);
        store.SetInt("CurrentThrowingCube", 4);
        store.SetString("ActiveCubesList", kBoard);
    }
    const std::string before = Slurp(file);
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(DataDir().c_str(), 0555);
    const std::string script =
        WriteScript({R"({"cmd":"advance","seconds":6})", R"({"cmd":"state"})",
                     R"({"cmd":"app","event":"quit"})"});
    const ChildResult r =
        Child(Unprivileged({"--headless", "--data-dir", DataDir(), "--seed", "1"}, script)).Wait();
    ::chmod(DataDir().c_str(), 0755);

    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<json> answers = JsonLines(r.out);
    ASSERT_EQ(answers.size(), 3u) << r.out;
    const json& state = answers[1];
    EXPECT_EQ(state["GameController"]["PlayerScore"], 517);
    EXPECT_EQ(state["GameController"]["PlayerBestScore"], 900);
    EXPECT_EQ(state["GameController"]["activeCubesList"].size(), 3u);
    EXPECT_EQ(state["prefs"]["ActiveCubesList"], kBoard);
    EXPECT_EQ(Count(r.err, "can be read but not written"), 1) << r.err;
    EXPECT_EQ(Slurp(file), before) << "the store is left as it was";
}

}  // namespace
