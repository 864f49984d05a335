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
    bool frameStats = false;        ///< windowed: log the frame pacing every 5 s
    std::string quality;            ///< "full", "software", "auto"; empty: CUBE_TOSS_QUALITY
    /// How reminders reach the player: "desktop", "store" (kept, never shown) or "off"; empty
    /// picks desktop for windowed play and store for headless runs and screenshots.
    std::string notifications;
    std::optional<int> notificationIntent;  ///< the reminder the player clicked to start
    bool deliverNotifications = false;      ///< the user timer's run: deliver the due reminders
    bool help = false;
    bool version = false;
    std::string error;  ///< set when the command line is not understood or not sensible
};

Options ParseOptions(int argc, char** argv);
std::string UsageText();
/// $XDG_DATA_HOME/cube-toss, else ~/.local/share/cube-toss; created if missing.
std::string DefaultDataDir();
