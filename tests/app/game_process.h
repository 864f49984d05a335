#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/child_process.h"
#include "support/temp_dir.h"

/// Runs the built game as a player or a script would, in a folder of its own: data directory,
/// scripts and captured output all live there.
class GameProcessTest : public testing::Test {
  protected:
    using json = nlohmann::json;

    void SetUp() override {
        ASSERT_TRUE(dir.Made());
        binary = GameBinary();
        ASSERT_TRUE(std::filesystem::exists(binary))
            << "build the cube-toss target first: no " << binary;
    }

    std::string DataDir() const { return dir.File("data"); }

    /// A script file holding `lines`, one a line, byte for byte.
    std::string WriteScript(const std::vector<std::string>& lines,
                            const std::string& name = "commands.jsonl") const {
        const std::string path = dir.File(name);
        std::ofstream out(path, std::ios::binary);
        for (const std::string& l : lines) out << l << "\n";
        return path;
    }

    /// The game started with `args`, standard input from `inputFile` (empty: a pipe).
    ChildLaunch Launch(std::vector<std::string> args, std::string inputFile = "") const {
        return {binary.string(), std::move(args), dir.Path(), std::move(inputFile), {}, {}};
    }

    /// Plays `commands` headless with seed 1 on `dataDir` (default DataDir()).
    ChildResult PlayHeadless(const std::vector<std::string>& commands, std::string dataDir = "",
                             std::vector<std::string> extraArgs = {}) const {
        std::vector<std::string> args = {"--headless", "--data-dir",
                                         dataDir.empty() ? DataDir() : dataDir, "--seed", "1"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        return Child(Launch(args, WriteScript(commands))).Wait();
    }

    /// Every line of standard output as JSON; a line that is not JSON fails the test.
    static std::vector<json> JsonLines(const std::string& out) {
        std::vector<json> answers;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            try {
                answers.push_back(json::parse(line));
            } catch (const json::exception&) {
                ADD_FAILURE() << "not a JSON line: " << line;
            }
        }
        return answers;
    }

    static int Count(const std::string& text, std::string_view what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    TempDir dir;
    std::filesystem::path binary;
};
