#pragma once

#include <cstddef>
#include <vector>

namespace platform {

/// The kinds of haptic pulse the game asks for; how each one feels is the facility's choice.
enum class HapticPulse { MediumImpact, Selection, Success };

/// "MediumImpact", "Selection", "Success".
const char* HapticPulseName(HapticPulse kind);

/// The device's vibration. Pulses go through one global switch: while it is off they are
/// dropped. On the desktop a pulse rumbles a connected game controller (when the run has a
/// window to receive controller events); without one it is felt by no one, but every pulse is
/// still recorded, so tests and the state dump can check what the game asked for.
class Haptics {
  public:
    struct Pulse {
        HapticPulse kind;
        bool felt;     ///< the switch was on
        bool rumbled;  ///< a game controller rumbled
    };

    static void Play(HapticPulse kind);
    /// The global switch; on at the start of a run.
    static void SetEnabled(bool enabled);
    static bool Enabled();
    /// Whether a game controller is open for rumble.
    static bool ControllerConnected();

    /// Pulses asked for since the last Take or Reset, oldest first.
    static const std::vector<Pulse>& Pulses();
    static std::vector<Pulse> TakePulses();
    /// A fresh run: the switch on and the record empty (a new game scene starts one).
    static void Reset();
};

}  // namespace platform
