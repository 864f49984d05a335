/*
 * Sends each requested pulse to a game controller if the switch is on and one can be opened, and
 * records the request whatever the outcome. One process-wide state holds the switch, the
 * controller handle and the record. Play asks Controller for the handle each time, which drops a
 * detached controller and looks for another. There is no lock, so calls must not overlap between
 * threads.
 */
#include "platform/haptics/haptics.h"

#include <SDL.h>

#include "platform/log/log.h"

namespace platform {
namespace {

// A long windowed session never reads the record; cap it.
constexpr size_t kCapacity = 4096;

// Strengths of the low and high frequency motors, each from 0 to 0xFFFF, and the duration; 0x9000
// is about 56 percent of full strength.
struct Rumble {
    Uint16 low;
    Uint16 high;
    Uint32 ms;
};

// Short and light: an impact is a firm knock, a selection a faint tick, a success a longer
// swell.
Rumble RumbleOf(HapticPulse kind) {
    switch (kind) {
        case HapticPulse::MediumImpact:
            return {0x5000, 0x9000, 45};
        case HapticPulse::Selection:
            return {0x0000, 0x4000, 18};
        case HapticPulse::Success:
            return {0x3000, 0x7000, 110};
    }
    return {0, 0, 0};
}

struct State {
    bool enabled = true;
    bool controllerTried = false;
    SDL_GameController* controller = nullptr;
    std::vector<Haptics::Pulse> pulses;

    State() { pulses.reserve(kCapacity); }
    ~State() {
        // If SDL has already shut its controller support down, the handle is no longer valid and
        // must not be closed.
        if (!controllerTried || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
        if (controller) SDL_GameControllerClose(controller);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
};

State& S() {
    static State state;
    return state;
}

// Controllers are only looked for in a windowed run: its event loop is what tells SDL about
// them. A headless run or a test never starts SDL's controller support.
SDL_GameController* Controller() {
    State& s = S();
    if (s.controller && !SDL_GameControllerGetAttached(s.controller)) {
        SDL_GameControllerClose(s.controller);
        s.controller = nullptr;
    }
    if (s.controller) return s.controller;
    if (!s.controllerTried) {
        // Returns before controllerTried is set, so a pulse that comes before the window exists
        // does not use up the single attempt.
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
        s.controllerTried = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Warning(std::string("Haptics: no game controller support (") + SDL_GetError() +
                         ")");
            return nullptr;
        }
    }
    // After a failed start, later calls end here without another attempt or log line.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return nullptr;
    // Runs again at each enabled pulse while no controller is open, so one plugged in during the
    // run is found; the first that opens is used.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if ((s.controller = SDL_GameControllerOpen(i))) break;
    return s.controller;
}

}  // namespace

const char* HapticPulseName(HapticPulse kind) {
    switch (kind) {
        case HapticPulse::MediumImpact:
            return "MediumImpact";
        case HapticPulse::Selection:
            return "Selection";
        case HapticPulse::Success:
            return "Success";
    }
    return "Unknown";
}

void Haptics::Play(HapticPulse kind) {
    State& s = S();
    bool rumbled = false;
    if (s.enabled) {
        if (SDL_GameController* c = Controller()) {
            const Rumble r = RumbleOf(kind);
            // SDL returns 0 when the rumble was accepted, and -1 for a controller that has none.
            rumbled = SDL_GameControllerRumble(c, r.low, r.high, r.ms) == 0;
        }
    }
    if (s.pulses.size() == kCapacity)
        s.pulses.erase(s.pulses.begin(), s.pulses.begin() + kCapacity / 2);
    // Added after the trim, so the size never passes the reserved 4096.
    s.pulses.push_back({kind, s.enabled, rumbled});
}

void Haptics::SetEnabled(bool enabled) {
    S().enabled = enabled;
}
bool Haptics::Enabled() {
    return S().enabled;
}
bool Haptics::ControllerConnected() {
    return S().controller && SDL_GameControllerGetAttached(S().controller);
}

const std::vector<Haptics::Pulse>& Haptics::Pulses() {
    return S().pulses;
}

std::vector<Haptics::Pulse> Haptics::TakePulses() {
    // Copied, not swapped out, so the record keeps its reserved memory.
    std::vector<Pulse> out(S().pulses.begin(), S().pulses.end());
    S().pulses.clear();
    return out;
}

// The controller handle and the mark of the attempt stay, so a new run goes on with the same
// controller.
void Haptics::Reset() {
    S().enabled = true;
    S().pulses.clear();
}

}  // namespace platform
