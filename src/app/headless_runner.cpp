#include "app/headless_runner.h"

#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/autoplay_bot.h"
#include "app/command_session.h"
#include "app/json_line.h"
#include "app/script_file.h"
#include "app/termination.h"
#include "audio/audio_random.h"
#include "platform/log/log.h"
#include "platform/random/random.h"

using nlohmann::json;

namespace {

void Prepare(const Options& options) {
    if (options.seed) {
        platform::Random::Seed(*options.seed);
        AudioRandom::Seed(*options.seed);  // the music's order repeats with the game
    }
    // a signal wakes the wait for the next command, so the session ends at once
    CatchTermination(true);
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
    Prepare(options);
    CommandSession session(options);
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
    Prepare(options);
    CommandSession session(options);
    AutoplayBot bot(session.Scene());
    const json summary = bot.Play(options.autoplay, &std::cerr);
    session.Quit();
    out << JsonLine(summary) << std::endl;
    return 0;
}
