#pragma once

#include <string>

namespace platform {
class PreferenceStore;
}

/// The highest phase a cube can have. Two cubes of this phase no longer merge, so play never
/// makes a cube that loading would refuse; a stored phase above it is damaged.
inline constexpr int kHighestPhase = 1000;

inline bool IsPhase(long long p) {
    return p >= 1 && p <= kHighestPhase;
}

/// The phase stored at `key`, or `fallback` (logged) when the stored int is not a phase.
int ReadStoredPhase(const platform::PreferenceStore& prefs, const std::string& key, int fallback);
