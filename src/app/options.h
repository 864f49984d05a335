#pragma once

#include <optional>
#include <string>

/// Command-line options of cube-toss.
struct Options {
    bool headless = false;
    std::string script;   ///< JSON-lines commands: headless (else stdin), or before a screenshot
    int autoplay = -1;    ///< throws for the demo bot; -1 off
    std::string dataDir;  ///< where the save lives
    std::optional<unsigned long long> seed;
    std::string screenshot;  ///< windowed: write a PNG and exit
    double screenshotAfter = 2.0;
    int width = 540, height = 960;  ///< the window's size, and the headless screen's
    bool sizeGiven = false;         ///< --width or --height given: the window is not remembered
    bool help = false;
    bool version = false;
    std::string error;  ///< set when the command line is not understood or not sensible
};

Options ParseOptions(int argc, char** argv);
std::string UsageText();
/// $XDG_DATA_HOME/cube-toss, else ~/.local/share/cube-toss; created if missing.
std::string DefaultDataDir();
