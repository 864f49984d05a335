#pragma once

#include <nlohmann/json.hpp>

#include "platform/scene/scene.h"

/// The whole observable state of the game scene as one JSON object: clocks, every
/// controller's fields under their own names, every cube the pool made, the stored keys and
/// the log lines written since the previous dump.
nlohmann::json DumpState(platform::Scene& scene);
