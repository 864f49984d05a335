#pragma once

#include <optional>
#include <string>

namespace platform {

/// A date and time on the local wall clock, to the second, as the player's device shows it.
/// Arithmetic is on the wall clock (adding a day keeps the hour across a clock change), which
/// is how reminders at a fixed local hour are meant.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    /// The device's clock now.
    static LocalDateTime Now();

    LocalDateTime AddDays(int days) const { return AddSeconds(days * 86400LL); }
    LocalDateTime AddHours(int hours) const { return AddSeconds(hours * 3600LL); }
    LocalDateTime AddMinutes(int minutes) const { return AddSeconds(minutes * 60LL); }
    LocalDateTime AddSeconds(long long seconds) const;
    /// Monday is 1 ... Sunday 7.
    int Weekday() const;

    /// "2026-12-25 20:00:05": the schedule's form, which a user timer's calendar reads too.
    std::string ToText() const;
    /// That form back; nothing for anything else or an impossible date.
    static std::optional<LocalDateTime> FromText(const std::string& text);

    /// The general date-and-time form "12/25/2026 20:00:05" (month/day/year, 24-hour clock).
    std::string ToGeneralText() const;
    static std::optional<LocalDateTime> FromGeneralText(const std::string& text);

    auto operator<=>(const LocalDateTime&) const = default;
};

}  // namespace platform
