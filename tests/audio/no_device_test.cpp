// A machine whose sound device cannot be opened still runs the game, silently, with one log
// line saying so.

#include <stdlib.h>

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using testing::HasSubstr;

TEST(NoSoundDevice, TheGameRunsSilentlyWithOneLogLine) {
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    const std::filesystem::path binary = GameBinary();
    ASSERT_TRUE(std::filesystem::exists(binary)) << "build the cube-toss target first";
    const std::string script = dir.File("commands.jsonl");
    std::ofstream(script) << R"({"cmd":"advance","seconds":6})"
                          << "\n"
                          << R"({"cmd":"state"})"
                          << "\n";

    // A driver that does not exist stands for a missing or broken device.
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const ChildResult r = RunChild(binary.string(), {"--headless", "--data-dir", dir.File("data")},
                                   script, dir.Path());
    ::unsetenv("SDL_AUDIODRIVER");

    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    size_t audioLines = 0;
    for (size_t at = r.err.find("Audio:"); at != std::string::npos;
         at = r.err.find("Audio:", at + 1))
        ++audioLines;
    EXPECT_EQ(audioLines, 1u) << r.err;
    EXPECT_THAT(r.err, HasSubstr("sounds are silent"));
    EXPECT_THAT(r.err, HasSubstr("Music Started: "));  // the playlist runs on, unheard
    EXPECT_THAT(r.out, HasSubstr("\"frame\""));
}

}  // namespace
