#pragma once

#include <nlohmann/json.hpp>

/// The reminders for the headless state dump: whether the service is available (and why not),
/// the manager's platform level, and every id of the schedule with its title, body, number,
/// fire time, repeat interval (seconds, null for none) and status.
nlohmann::json DumpNotifications();
