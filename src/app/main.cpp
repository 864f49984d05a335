#include <iostream>

#include "app/headless_runner.h"
#include "app/options.h"
#include "app/windowed_runner.h"
#include "core/start_scenarios.h"

int main(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "cube-toss " << CUBE_VERSION << "\n";
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "cube-toss: " << options.error << "\n" << UsageText();
        return 2;
    }
    if (options.dataDir.empty()) options.dataDir = DefaultDataDir();
    try {
        if (options.headless && options.autoplay >= 0) return RunAutoplay(options, std::cout);
        if (options.headless) return RunHeadless(options, std::cin, std::cout);
        return RunWindowed(options);
    } catch (const ScenarioTableError& e) {
        // the game's own data is broken: say where, and start no game on it
        std::cerr << "cube-toss: " << e.what() << "\n";
        return 1;
    }
}
