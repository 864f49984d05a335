/*
 * Turns the command line into an Options value and supplies the help text and the default data
 * directory. ParseOptions runs a Parser once over the arguments: Option picks the handler by name,
 * the handlers fetch and check their values, and CheckCombination then looks at the options
 * together. Errors are not thrown but left as text in Options::error, where the first one stops
 * the parsing, so a caller must look there before using the other fields.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/run_limits.h"

namespace {

// The whole text as a number of type T, or nothing: "12abc", " 12", "+12" and values out
// of T's range are not numbers here.
template <class T>
std::optional<T> Whole(std::string_view text) {
    // from_chars takes no leading space or plus sign and reports an empty text as an error. It
    // stops at the first character that does not fit, so for "12abc" the stop differs from the end
    // and the text is refused. For an unsigned T a minus sign is refused too.
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// from_chars reads "inf" and "nan" as valid doubles, so they are sorted out here.
std::optional<double> Finite(std::string_view text) {
    const std::optional<double> value = Whole<double>(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

// Holds the place in the arguments and the options filled so far; the handlers share both. Since
// the place and the error carry over, one Parser serves one call of Parse.
class Parser {
  public:
    Parser(int argc, char** argv) : argc_(argc), argv_(argv) {}

    Options Parse() {
        // Starts at 1 because argv[0] is the program's name. Value moves the index on as well, so
        // a consumed value is not read again as an option.
        for (i_ = 1; i_ < argc_ && o_.error.empty(); ++i_) Option(argv_[i_]);
        if (o_.error.empty()) CheckCombination();
        return o_;
    }

  private:
    // Names must match exactly and values are separate arguments: "--seed 5" works, while
    // "--seed=5" is an unknown option. An option given twice keeps its last value.
    void Option(const std::string& a) {
        if (a == "--headless")
            o_.headless = true;
        else if (a == "--script")
            o_.script = Value(a);
        else if (a == "--autoplay")
            o_.autoplay = Int(a, 0, 1'000'000, "a number of throws from 0 to 1000000");
        else if (a == "--data-dir")
            o_.dataDir = Value(a);
        else if (a == "--seed")
            Seed(a);
        else if (a == "--screenshot")
            o_.screenshot = Value(a);
        else if (a == "--after")
            After(a);
        else if (a == "--width" || a == "--height") {
            (a == "--width" ? o_.width : o_.height) =
                Int(a, kMinScreenSide, kMaxScreenSide, SideRange());
            // Either side alone sets this; the other side then keeps its default.
            o_.sizeGiven = true;
        } else if (a == "--frame-stats")
            o_.frameStats = true;
        else if (a == "--quality")
            Quality(a);
        else if (a == "--notifications")
            Notifications(a);
        else if (a == "--notification-intent")
            o_.notificationIntent = Int(a, 0, 2'000'000'000, "a reminder's id");
        else if (a == "--deliver-notifications")
            o_.deliverNotifications = true;
        else if (a == "--help" || a == "-h")
            o_.help = true;
        else if (a == "--version")
            o_.version = true;
        else
            o_.error = "unknown option " + a;
    }

    // Takes the next argument as it stands, even one that begins with dashes: in "--script
    // --headless" the script is named "--headless". At the end of the arguments it sets the error
    // and returns an empty text, which the callers go on to check.
    std::string Value(const std::string& option) {
        if (i_ + 1 >= argc_) {
            o_.error = "missing value after " + option;
            return "";
        }
        return argv_[++i_];
    }

    void Refuse(const std::string& option, const std::string& value, const std::string& wanted) {
        // An earlier error is kept. After "--seed" with nothing behind it, the empty text is no
        // number either, but the message stays "missing value after --seed".
        if (o_.error.empty()) o_.error = option + " needs " + wanted + ", not \"" + value + "\"";
    }

    // Both bounds are included. The 0 returned on failure is no usable value: the error set beside
    // it is what tells the two apart.
    int Int(const std::string& option, int min, int max, const std::string& wanted) {
        const std::string text = Value(option);
        const std::optional<int> v = Whole<int>(text);
        if (v && *v >= min && *v <= max) return *v;
        Refuse(option, text, wanted);
        return 0;
    }

    void Seed(const std::string& option) {
        const std::string text = Value(option);
        if (const auto v = Whole<unsigned long long>(text))
            o_.seed = *v;
        else
            Refuse(option, text, "a whole number from 0 to 18446744073709551615");
    }

    // The limit in the message is written out by hand, so it has to be changed together with
    // kMaxRunSeconds.
    void After(const std::string& option) {
        const std::string text = Value(option);
        const std::optional<double> v = Finite(text);
        if (v && *v >= 0.0 && *v <= kMaxRunSeconds)
            o_.screenshotAfter = *v;
        else
            Refuse(option, text, "a number of seconds from 0 to 86400");
    }

    // The value is stored before it is checked, so a refused one stays in the field beside the
    // error. An empty value is refused as well, which leaves an empty field to mean that the
    // option was not given.
    void Quality(const std::string& option) {
        o_.quality = Value(option);
        if (o_.quality != "full" && o_.quality != "software" && o_.quality != "auto")
            Refuse(option, o_.quality, "full, software or auto");
    }

    void Notifications(const std::string& option) {
        o_.notifications = Value(option);
        if (o_.notifications != "desktop" && o_.notifications != "store" &&
            o_.notifications != "off")
            Refuse(option, o_.notifications, "desktop, store or off");
    }

    // Built from the limits themselves, so the message follows when they change.
    static std::string SideRange() {
        return "a whole number of pixels from " + std::to_string(kMinScreenSide) + " to " +
               std::to_string(kMaxScreenSide);
    }

    // Options that would be ignored in silence are refused instead.
    void CheckCombination() {
        // The tests form one chain, so only the first conflict is reported. The value 0 counts as
        // autoplay being on, since off is -1.
        const bool screenshot = !o_.screenshot.empty();
        if (o_.autoplay >= 0 && screenshot)
            o_.error = "--autoplay plays headless and takes no --screenshot";
        else if (o_.autoplay >= 0 && !o_.script.empty())
            o_.error = "--autoplay plays by itself and takes no --script";
        else if (!o_.script.empty() && !o_.headless && !screenshot)
            o_.error = "--script needs --headless or --screenshot";
        else if (o_.headless && screenshot)
            o_.error = "--headless draws nothing, so it takes no --screenshot";
        else if (o_.frameStats && (o_.headless || screenshot || o_.autoplay >= 0))
            o_.error =
                "--frame-stats measures the window's own frames: not with --headless, "
                "--autoplay or --screenshot";
        else if (!o_.quality.empty() && (o_.headless || o_.autoplay >= 0))
            o_.error = "--quality is how the window draws: not with --headless or --autoplay";
        else if (o_.deliverNotifications && (o_.headless || screenshot || o_.autoplay >= 0))
            o_.error = "--deliver-notifications delivers reminders and plays nothing";
        // main starts the bot only when headless is set, so --autoplay has to switch it on by
        // itself.
        if (o_.autoplay >= 0) o_.headless = true;
    }

    int argc_;
    char** argv_;
    int i_ = 1;
    Options o_;
};

}  // namespace

Options ParseOptions(int argc, char** argv) {
    return Parser(argc, argv).Parse();
}

// The ranges and defaults in this text are plain words: a change to a limit or to a default in
// Options must be repeated here.
std::string UsageText() {
    return "Usage: cube-toss [options]\n"
           "  --data-dir DIR       where the save lives (default $XDG_DATA_HOME/cube-toss)\n"
           "  --seed N             repeatable random numbers\n"
           "  --width W --height H screen size in pixels, 200 to 16384 (default 540x960)\n"
           "  --screenshot FILE    write a PNG of the frame at --after S seconds and exit\n"
           "  --after S            seconds before the screenshot, 0 to 86400 (default 2)\n"
           "  --headless           no window: JSON-lines commands on stdin or --script FILE\n"
           "  --script FILE        commands from FILE (with --headless or --screenshot)\n"
           "  --autoplay N         a bot plays N throws headless and prints a summary\n"
           "  --version            print the version and exit\n"
           "  --frame-stats        the window logs its frame times every 5 s (median, spread)\n"
           "                       and the time of each render pass\n"
           "  --quality Q          rendering: full, software (for CPU-drawn GL) or auto\n"
           "                       (default: $CUBE_TOSS_QUALITY, else auto)\n"
           "  --notifications M    reminders: desktop, store (kept, never shown) or off\n"
           "                       (default desktop in the window, store otherwise)\n"
           "  --notification-intent ID  started by a click on the reminder ID\n"
           "  --deliver-notifications   show the due reminders of --data-dir (the user\n"
           "                       timer runs this), wait a little for a click, exit\n";
}

// Only works out the path; the directory is made when OpenStore opens the store in it. A variable
// that is set but empty counts as unset. With no XDG_DATA_HOME and a HOME of /home/player the
// result is /home/player/.local/share/cube-toss, and with neither it lies in the temporary
// directory.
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
