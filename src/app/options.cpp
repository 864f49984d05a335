#include "app/options.h"

#include <cstdlib>
#include <filesystem>

Options ParseOptions(int argc, char** argv) {
    Options o;
    auto value = [&](int& i) -> std::string {
        if (i + 1 >= argc) {
            o.error = std::string("missing value after ") + argv[i];
            return "";
        }
        return argv[++i];
    };
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        const std::string a = argv[i];
        try {
            if (a == "--headless")
                o.headless = true;
            else if (a == "--script")
                o.script = value(i);
            else if (a == "--autoplay")
                o.autoplay = std::stoi(value(i));
            else if (a == "--data-dir")
                o.dataDir = value(i);
            else if (a == "--seed")
                o.seed = std::stoull(value(i));
            else if (a == "--screenshot")
                o.screenshot = value(i);
            else if (a == "--after")
                o.screenshotAfter = std::stod(value(i));
            else if (a == "--width")
                o.width = std::stoi(value(i));
            else if (a == "--height")
                o.height = std::stoi(value(i));
            else if (a == "--help" || a == "-h")
                o.help = true;
            else
                o.error = "unknown option " + a;
        } catch (const std::exception&) {
            if (o.error.empty()) o.error = "bad value for " + a;
        }
    }
    if (o.autoplay >= 0 && o.screenshot.empty()) o.headless = true;
    if (o.width < 200 || o.height < 200) o.error = "window size must be at least 200x200";
    return o;
}

std::string UsageText() {
    return "Usage: cube-toss [options]\n"
           "  --data-dir DIR       where the save lives (default $XDG_DATA_HOME/cube-toss)\n"
           "  --seed N             repeatable random numbers\n"
           "  --width W --height H window size (default 540x960)\n"
           "  --screenshot FILE    write a PNG of the frame at --after S seconds and exit\n"
           "  --after S            seconds before the screenshot (default 2)\n"
           "  --headless           no window: JSON-lines commands on stdin or --script FILE\n"
           "  --script FILE        headless commands from FILE\n"
           "  --autoplay N         a bot plays N throws headless and prints a summary\n";
}

std::string DefaultDataDir() {
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    return (base / "cube-toss").string();
}
