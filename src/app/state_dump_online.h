#pragma once

#include <nlohmann/json.hpp>

#include "platform/scene/scene.h"

/// The player's profile and the leaderboard as the state dump shows them: the online manager's
/// fields, the leaderboard's rows and the nickname with every label that shows it. One object
/// whose keys join the dump.
nlohmann::json DumpOnline(platform::Scene& scene);
