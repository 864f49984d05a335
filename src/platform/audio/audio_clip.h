#pragma once

#include <memory>
#include <string>

namespace platform {

/// How a clip is held: an effect is decoded into memory once (short, played often, may
/// overlap); music streams from its file, and only one music clip sounds at a time.
enum class ClipKind { Effect, Music };

/// A sound file as the game refers to it: a name (what logs and the state dump show), the
/// file, and its length. The mixer's decoded copy lives with the audio device; a clip whose
/// file is missing or damaged keeps its name, has length 0 and plays silently.
struct AudioClip {
    std::string name;
    std::string path;
    ClipKind kind = ClipKind::Effect;
    double length = 0.0;     ///< seconds of sound, read from the file whether or not a mixer runs
    void* native = nullptr;  ///< the mixer's Mix_Chunk or Mix_Music; null when silent
    /// Loaded while the device was still opening: the sound is read at its first use
    /// (mixer::Native).
    bool awaitingDevice = false;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

/// Loads a clip once per process (later calls with the same path and kind share it). Opens
/// the audio device if nothing has yet. A file that cannot be read is logged once and gives a
/// silent clip of length 0, never a failure.
AudioClipRef LoadAudioClip(const std::string& name, const std::string& path, ClipKind kind);

}  // namespace platform
