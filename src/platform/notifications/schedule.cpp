/*
 * Turns the notification schedule into JSON and back, and looks up its entries by id and by fire
 * time. Writing goes from ToJson(Schedule) down through one helper per part. Reading goes through
 * ScheduleFromJson, where ReadPart confines a failure to the part being read. Both directions
 * spell out the same keys, so a key renamed on one side must be renamed on the other. An entry's
 * "status" is written but not read back, since Status() derives it from pending and shownId.
 */
#include "platform/notifications/schedule.h"

#include <algorithm>

#include "platform/log/log.h"

namespace platform::notifications {

using nlohmann::json;

const char* StatusName(NotificationStatus status) {
    switch (status) {
        case NotificationStatus::Unavailable:
            return "Unavailable";
        case NotificationStatus::Unknown:
            return "Unknown";
        case NotificationStatus::Scheduled:
            return "Scheduled";
        case NotificationStatus::Delivered:
            return "Delivered";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

NotificationStatus ScheduledEntry::Status() const {
    // Showing wins over waiting: a repeating entry with pending true and shownId 7 is Delivered,
    // and becomes Scheduled once shownId is back to 0.
    if (shownId != 0) return NotificationStatus::Delivered;
    return pending ? NotificationStatus::Scheduled : NotificationStatus::Unknown;
}

// The result points into the entries vector, so adding or removing entries can leave it dangling.
ScheduledEntry* Schedule::Find(int id) {
    for (ScheduledEntry& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

const ScheduledEntry* Schedule::Find(int id) const {
    // The other overload only searches, so dropping const here changes nothing, and the result is
    // const again on return.
    return const_cast<Schedule*>(this)->Find(id);
}

// An id that is not in the schedule is no error. Later entries move up, which invalidates pointers
// obtained from Find or Pending.
void Schedule::Remove(int id) {
    std::erase_if(entries, [id](const ScheduledEntry& e) { return e.id == id; });
}

std::vector<const ScheduledEntry*> Schedule::Pending() const {
    std::vector<const ScheduledEntry*> out;
    for (const ScheduledEntry& e : entries)
        if (e.pending) out.push_back(&e);
    // The sort is not stable: entries with equal fire times come out in no particular order. Only
    // the pointers are sorted; entries keeps its own order.
    std::sort(out.begin(), out.end(), [](const ScheduledEntry* a, const ScheduledEntry* b) {
        return a->notification.fireTime < b->notification.fireTime;
    });
    return out;
}

namespace {

json NotificationJson(const Notification& n) {
    // A one-time reminder gets an explicit null as repeatInterval, which NotificationFrom treats
    // like a missing key.
    return {{"title", n.title},
            {"text", n.text},
            {"smallIcon", n.smallIcon},
            {"largeIcon", n.largeIcon},
            {"number", n.number},
            {"fireTime", n.fireTime.ToText()},
            {"repeatInterval", n.repeatInterval ? json(*n.repeatInterval) : json(nullptr)}};
}

// Throws json errors for a damaged notification; the caller drops it.
Notification NotificationFrom(const json& j) {
    Notification n;
    // Title, text and fireTime are required, so at() throws without them; the icons and the number
    // fall back to defaults when missing.
    n.title = j.at("title").get<std::string>();
    n.text = j.at("text").get<std::string>();
    n.smallIcon = j.value("smallIcon", "");
    n.largeIcon = j.value("largeIcon", "");
    n.number = j.value("number", -1);
    const std::optional<LocalDateTime> fire =
        LocalDateTime::FromText(j.at("fireTime").get<std::string>());
    if (!fire) throw std::invalid_argument("fireTime is not a date and time");
    n.fireTime = *fire;
    // operator[] on a const json needs the key to exist, so contains has to be tested first.
    if (j.contains("repeatInterval") && !j["repeatInterval"].is_null()) {
        const std::int64_t every = j["repeatInterval"].get<std::int64_t>();
        // Zero or a negative interval rejects the whole notification instead of turning it into a
        // one-time one.
        if (every <= 0) throw std::invalid_argument("repeatInterval is not positive");
        n.repeatInterval = every;
    }
    return n;
}

json ChannelJson(const NotificationChannel& c) {
    return {{"id", c.id},
            {"name", c.name},
            {"description", c.description},
            {"importance", c.importance}};
}

json DeliveryJson(const DeliverySettings& d) {
    return {{"unitDir", d.unitDir},
            {"systemctl", d.systemctl},
            {"deliverCommand", d.deliverCommand},
            {"launchCommand", d.launchCommand},
            {"clickWaitSeconds", d.clickWaitSeconds},
            {"appIcon", d.appIcon}};
}

// Missing keys give empty values, but one key of the wrong type throws and the caller then keeps
// the defaults for the whole block.
DeliverySettings DeliveryFrom(const json& j) {
    DeliverySettings d;
    d.unitDir = j.value("unitDir", "");
    d.systemctl = j.value("systemctl", std::vector<std::string>{});
    d.deliverCommand = j.value("deliverCommand", std::vector<std::string>{});
    d.launchCommand = j.value("launchCommand", std::vector<std::string>{});
    // Keeps a delivery run's wait between none and ten minutes: 900 becomes 600, -5 becomes 0.
    d.clickWaitSeconds = std::clamp(j.value("clickWaitSeconds", 30.0), 0.0, 600.0);
    d.appIcon = j.value("appIcon", "");
    return d;
}

// Runs `read` on one part; a damaged part is logged by `what` and skipped.
template <class F>
void ReadPart(const std::string& source, const std::string& what, F read) {
    // Nothing is rolled back on a throw, so each `read` builds its value completely and stores it
    // in the schedule as its last step.
    try {
        read();
    } catch (const std::exception& e) {
        Log::Error("Notifications: " + source + ": damaged " + what + " left out (" + e.what() +
                   ")");
    }
}

}  // namespace

json ToJson(const ScheduledEntry& e) {
    return {{"id", e.id},
            {"channel", e.channel},
            {"notification", NotificationJson(e.notification)},
            {"pending", e.pending},
            {"shownId", e.shownId},
            {"status", StatusName(e.Status())}};
}

json ToJson(const Schedule& s) {
    json channels = json::array();
    for (const NotificationChannel& c : s.channels) channels.push_back(ChannelJson(c));
    json entries = json::array();
    for (const ScheduledEntry& e : s.entries) entries.push_back(ToJson(e));
    json opened = nullptr;
    if (s.opened)
        opened = {{"id", s.opened->id},
                  {"channel", s.opened->channel},
                  {"notification", NotificationJson(s.opened->notification)}};
    return {{"channels", channels},
            {"entries", entries},
            {"opened", opened},
            {"permissionGranted", s.permissionGranted},
            {"delivery", DeliveryJson(s.delivery)}};
}

Schedule ScheduleFromJson(const json& j, const std::string& source) {
    Schedule s;
    // Valid JSON can still be an array or a number, on which the value() calls below would throw
    // outside any ReadPart.
    if (!j.is_object()) {
        Log::Error("Notifications: " + source + " is damaged; starting from an empty schedule");
        return s;
    }
    for (const json& c : j.value("channels", json::array()))
        ReadPart(source, "channel", [&] {
            s.channels.push_back({c.at("id").get<std::string>(), c.value("name", ""),
                                  c.value("description", ""), c.value("importance", 3)});
        });
    for (const json& e : j.value("entries", json::array()))
        ReadPart(source, "entry", [&] {
            ScheduledEntry entry;
            entry.id = e.at("id").get<int>();
            entry.channel = e.value("channel", "");
            entry.notification = NotificationFrom(e.at("notification"));
            // An entry without a "pending" key counts as waiting.
            entry.pending = e.value("pending", true);
            entry.shownId = e.value("shownId", std::uint32_t{0});
            // The first entry of an id wins: with two entries of id 7 the second is dropped
            // without a log line, so Find has one possible answer per id.
            if (!s.Find(entry.id)) s.entries.push_back(entry);
        });
    // ToJson writes null when no reminder was clicked, so null is skipped here without being
    // reported as damage.
    if (j.contains("opened") && j["opened"].is_object())
        ReadPart(source, "opening intent", [&] {
            const json& o = j["opened"];
            s.opened = NotificationIntent{o.at("id").get<int>(), o.value("channel", ""),
                                          NotificationFrom(o.at("notification"))};
        });
    // If the value is not a boolean, the permission stays at false, as in a new schedule.
    ReadPart(source, "permission",
             [&] { s.permissionGranted = j.value("permissionGranted", false); });
    if (j.contains("delivery"))
        ReadPart(source, "delivery settings", [&] { s.delivery = DeliveryFrom(j["delivery"]); });
    return s;
}

}  // namespace platform::notifications
