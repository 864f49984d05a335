#pragma once

#include <nlohmann/json.hpp>

#include "platform/scene/scene.h"

/// The audio part of the state dump, as top-level keys to merge into it: "AudioManager",
/// "BackgroundMusic", "ComboSoundsManager", one object per toggle ("SoundButton",
/// "MusicButton", "VibrationButton"), "audio" (the driver, and the clips played since the
/// previous dump, in order) and "haptics" (the switch, a controller, and the pulses asked for
/// since the previous dump). Controllers missing from the scene are left out.
nlohmann::json DumpAudio(platform::Scene& scene);
