#include "core/phase_limits.h"

#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"

// Replaces a stored phase outside 1 to 1000 with the fallback. The store keeps the bad value, and
// the fallback itself is not checked.
int ReadStoredPhase(const platform::PreferenceStore& prefs, const std::string& key, int fallback) {
    const int stored = prefs.GetInt(key, fallback);
    if (IsPhase(stored)) return stored;
    platform::Log::Error("Stored " + key + " " + std::to_string(stored) +
                         " is not a phase; using " + std::to_string(fallback));
    return fallback;
}
