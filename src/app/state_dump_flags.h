#pragma once

#include <nlohmann/json.hpp>

/// The flag part of the state dump ("FlagDecider"): the current flag and the last country code,
/// the search, the list's content height and its shown entries in the order they stand, each
/// with its index, name and place; null when the scene has no decider.
nlohmann::json DumpFlags();
