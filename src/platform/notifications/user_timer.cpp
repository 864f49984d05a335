#include "platform/notifications/user_timer.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/log/log.h"
#include "platform/notifications/internal/process.h"

namespace platform::notifications {

namespace {

// FNV-1a: the same data directory gives the same unit name in every build.
std::string ShortHash(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", h);
    return buf;
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
    if (out) return true;
    Log::Error("Notifications: could not write " + path.string());
    return false;
}

bool Run(std::vector<std::string> argv, const std::vector<std::string>& args) {
    argv.insert(argv.end(), args.begin(), args.end());
    if (internal::RunAndWait(argv) == 0) return true;
    std::string line;
    for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
    Log::Error("Notifications: the user timer command failed: " + line);
    return false;
}

}  // namespace

std::string UnitCommandLine(const std::vector<std::string>& argv) {
    std::string out;
    for (const std::string& word : argv) {
        if (!out.empty()) out += ' ';
        out += '"';
        for (char c : word) {
            if (c == '"' || c == '\\') out += '\\';
            if (c == '%') out += '%';  // a specifier otherwise
            out += c;
        }
        out += '"';
    }
    return out;
}

std::string UserTimer::UnitName() const {
    return "cube-toss-reminders-" + ShortHash(dataDir_);
}

std::string UserTimer::ServiceText(const DeliverySettings& delivery) const {
    return "[Unit]\n"
           "Description=Cube Toss reminders due now\n\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" +
           UnitCommandLine(delivery.deliverCommand) + "\n";
}

std::string UserTimer::TimerText(const Schedule& schedule) const {
    const std::vector<const ScheduledEntry*> pending = schedule.Pending();
    if (pending.empty()) return "";
    std::string text =
        "[Unit]\n"
        "Description=Cube Toss reminders at their fire times\n\n"
        "[Timer]\n";
    std::string last;
    for (const ScheduledEntry* e : pending) {
        const std::string line = "OnCalendar=" + e->notification.fireTime.ToText() + "\n";
        if (line != last) text += line;  // reminders due together need one wake-up
        last = line;
    }
    // Reminders are set to the second; the default accuracy of a minute would blur them. The
    // player may not come back for days: enabled, the timer comes back with the next login,
    // and a time missed while the machine was off fires then.
    text += "AccuracySec=1s\nPersistent=true\n\n[Install]\nWantedBy=timers.target\n";
    return text;
}

bool UserTimer::Arm(const Schedule& schedule) const {
    const DeliverySettings& d = schedule.delivery;
    if (d.unitDir.empty()) return false;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(d.unitDir, error);
    const fs::path dir(d.unitDir);
    const std::string name = UnitName();
    const std::string timer = TimerText(schedule);
    if (timer.empty()) {
        const bool stopped =
            d.systemctl.empty() || Run(d.systemctl, {"disable", "--now", name + ".timer"});
        fs::remove(dir / (name + ".timer"), error);
        fs::remove(dir / (name + ".service"), error);
        return stopped;
    }
    if (!WriteFile(dir / (name + ".service"), ServiceText(d)) ||
        !WriteFile(dir / (name + ".timer"), timer))
        return false;
    if (d.systemctl.empty()) return true;  // someone else starts the timer (a test)
    return Run(d.systemctl, {"daemon-reload"}) && Run(d.systemctl, {"enable", name + ".timer"}) &&
           Run(d.systemctl, {"restart", name + ".timer"});
}

}  // namespace platform::notifications
