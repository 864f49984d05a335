#include <iostream>

#include "app/headless_runner.h"
#include "app/notification_setup.h"
#include "app/options.h"
#include "app/replay_player.h"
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
    // a replay plays in a folder of its own and leaves the player's data alone
    if (options.dataDir.empty() && options.verify.empty() && options.replay.empty())
        options.dataDir = DefaultDataDir();
    if (options.deliverNotifications) return DeliverNotifications(options.dataDir);
    try {
        int status = 0;
        if (options.headless && !options.verify.empty())
            status = RunVerify(options, std::cout);
        else if (options.headless && options.autoplay >= 0)
            status = RunAutoplay(options, std::cout);
        else if (options.headless)
            status = RunHeadless(options, std::cin, std::cout);
        else
            status = RunWindowed(options);
        // the reminders' last changes reach the user timer before the process goes
        platform::notifications::LocalNotifications::Flush();
        return status;
    } catch (const ScenarioTableError& e) {
        // the game's own data is broken: say where, and start no game on it
        std::cerr << "cube-toss: " << e.what() << "\n";
        return 1;
    }
}
