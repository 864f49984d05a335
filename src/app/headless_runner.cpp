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

// The session's options with the seed it plays on, known to its replay.
Options Prepare(const Options& options) {
    Options o = options;
    o.seed = SeedSession(options);
    // a signal wakes the wait for the next command, so the session ends at once
    CatchTermination(true);
    return o;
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
    CommandSession session(Prepare(options));
    std::string line;
    while (!session.QuitRequested() && !TerminationRequested() && std::getline(*in, line)) {
        if (IsBlankLine(line)) continue;
        answers << JsonLine(session.HandleLine(line)) << std::endl;
    }
    // The end of the commands and a signal leave the game as a quit does.
    if (TerminationRequested()) platform::Log::Info("Headless: ending on a signal");
    session.Quit();
    return 0;
}

int RunAutoplay(const Options& options, std::ostream& out) {
    const Options o = Prepare(options);
    CommandSession session(o);
    AutoplayBot bot(session.Input(), session.FrameSeconds(), *o.seed);
    const json summary = bot.Play(options.autoplay, &std::cerr);
    session.Quit();
    out << JsonLine(summary) << std::endl;
    return 0;
}
