/*
 * Turns wall-clock dates into a count of seconds and back, and into two text forms and back.
 * Arithmetic goes through SecondsOf and FromSeconds, which treat every day as 86400 seconds and
 * know no time zone. Both text readers share Scan, which refuses text that does not fit or that
 * Valid rejects.
 */
#include "platform/notifications/local_date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Counts from 1970-01-01 00:00:00 on the same wall clock: 1970-01-02 00:01:00 gives 86400 + 60 =
// 86460. The date must be a real one.
long long SecondsOf(const LocalDateTime& t) {
    const sys_days date =
        year_month_day{std::chrono::year{t.year}, std::chrono::month{unsigned(t.month)},
                       std::chrono::day{unsigned(t.day)}};
    return date.time_since_epoch().count() * 86400LL + t.hour * 3600LL + t.minute * 60LL + t.second;
}

LocalDateTime FromSeconds(long long total) {
    long long dayCount = total / 86400;
    long long rest = total % 86400;
    // Division rounds toward zero, so times before 1970 need a step back: -1 gives day 0 and rest
    // -1, which become day -1 and 86399, or 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --dayCount;
    }
    const year_month_day ymd{sys_days{days{dayCount}}};
    return {int(ymd.year()),  int(unsigned(ymd.month())), int(unsigned(ymd.day())),
            int(rest / 3600), int(rest / 60 % 60),        int(rest % 60)};
}

// ok() knows month lengths and leap years, so 2026-02-29 fails; a second of 60 fails too.
bool Valid(const LocalDateTime& t) {
    const year_month_day ymd{std::chrono::year{t.year}, std::chrono::month{unsigned(t.month)},
                             std::chrono::day{unsigned(t.day)}};
    return ymd.ok() && t.year >= 1900 && t.year <= 9999 && t.hour >= 0 && t.hour < 24 &&
           t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}

// Reads exactly six numbers in `format` and nothing after them.
template <class Assign>
std::optional<LocalDateTime> Scan(const std::string& text, const char* format, Assign assign) {
    int a[6] = {};
    int used = -1;
    // %n stores how far the reading got and is not counted among the six. A trailing space in a
    // 19-character text leaves used at 19 against a size of 20, so it is refused. The widths are
    // upper limits: "2026-1-5 8:0:0" is read as well.
    if (std::sscanf(text.c_str(), format, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &used) != 6 ||
        used != int(text.size()))
        return std::nullopt;
    LocalDateTime t = assign(a);
    if (!Valid(t)) return std::nullopt;
    return t;
}

}  // namespace

LocalDateTime LocalDateTime::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: December 2026 arrives as 126 and 11.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

LocalDateTime LocalDateTime::AddSeconds(long long seconds) const {
    return FromSeconds(SecondsOf(*this) + seconds);
}

int LocalDateTime::Weekday() const {
    const sys_days date =
        year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                       std::chrono::day{unsigned(day)}};
    // The ISO numbering gives Sunday 7, where the C one gives 0; 2026-12-25, a Friday, gives 5.
    return int(std::chrono::weekday{date}.iso_encoding());
}

std::string LocalDateTime::ToText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

std::optional<LocalDateTime> LocalDateTime::FromText(const std::string& text) {
    return Scan(text, "%4d-%2d-%2d %2d:%2d:%2d%n",
                [](const int* a) { return LocalDateTime{a[0], a[1], a[2], a[3], a[4], a[5]}; });
}

std::string LocalDateTime::ToGeneralText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", month, day, year, hour, minute,
                  second);
    return buf;
}

std::optional<LocalDateTime> LocalDateTime::FromGeneralText(const std::string& text) {
    // The numbers arrive month first, so they are put in order: 12, 25, 2026 become year a[2],
    // month a[0], day a[1].
    return Scan(text, "%2d/%2d/%4d %2d:%2d:%2d%n",
                [](const int* a) { return LocalDateTime{a[2], a[0], a[1], a[3], a[4], a[5]}; });
}

}  // namespace platform
