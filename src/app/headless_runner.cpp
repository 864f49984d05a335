#include "app/headless_runner.h"

#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/autoplay_bot.h"
#include "app/command_session.h"
#include "app/json_line.h"
#include "app/script_file.h"
#include "app/session_seed.h"
#include "app/termination.h"
#include "platform/log/log.h"

using nlohmann::json;

namespace {

// Seeds the session (its replay keeps the seed) and catches the signals that end it.
SessionSeed Prepare(const Options& options) {
    const SessionSeed seed = SeedSession(options);
    // a signal wakes the wait for the next command, so the session ends at once
    CatchTermination(true);
    return seed;
}

}  // namespace

int RunHeadless(const Options& options, std::istream& commands, std::ostream& answers) {
    std::ifstream file;
    std::istream* in = &commands;
    if (!options.script.empty()) {
        if (const std::string error = OpenScript(options.script, file); !error.empty()) {
            std::cerr << "cube-toss: " << error << "\n";
            return 2;
        }
        in = &file;
    }
    CommandSession session(options);
    session.seed = Prepare(options);
    std::string line;
    for (LineRead read; !session.QuitRequested() && !TerminationRequested() &&
                        (read = ReadCommandLine(*in, line)) != LineRead::End;) {
        if (read == LineRead::TooLong) {
            answers << JsonLine(json{{"ok", false}, {"error", TooLongLineError()}}) << std::endl;
            continue;
        }
        if (IsBlankLine(line)) continue;
        answers << JsonLine(session.HandleLine(line)) << std::endl;
    }
    // The end of the commands and a signal leave the game as a quit does.
    if (TerminationRequested()) platform::Log::Info("Headless: ending on a signal");
    session.Quit();
    return 0;
}

int RunAutoplay(const Options& options, std::ostream& out) {
    CommandSession session(options);
    session.seed = Prepare(options);
    AutoplayBot bot(session.Input(), session.FrameSeconds(), session.seed.seed);
    const json summary = bot.Play(options.autoplay, &std::cerr);
    session.Quit();
    out << JsonLine(summary) << std::endl;
    return 0;
}
