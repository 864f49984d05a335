#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace platform {

/// What the game played, in order: every clip that a source was asked to start, whether or
/// not a device made it heard. Tests and the state dump read it to check the sound logic.
/// Recording allocates nothing once warm (a merge frame plays sounds too).
class AudioRecord {
  public:
    /// Appends a clip; the oldest half is dropped when an unread record grows very long.
    static void Add(const AudioClipRef& clip);
    /// The names of the clips played since the last Take or Clear, oldest first.
    static std::vector<std::string> Names();
    /// Names() and forgets them.
    static std::vector<std::string> TakeNames();
    static size_t Count();
    static void Clear();
};

}  // namespace platform
