#include "platform/audio/audio_clip.h"

#include "platform/audio/mixer.h"
#include "platform/audio/pcm_file.h"
#include "platform/log/log.h"

namespace platform {

AudioClipRef LoadAudioClip(const std::string& name, const std::string& path, ClipKind kind) {
    const std::string key = mixer::ClipKey(path, kind);
    auto& clips = mixer::Clips();
    if (auto it = clips.find(key); it != clips.end()) {
        if (it->second->name == name) return it->second;
        // the same file under another name: share the sound, keep the caller's name
        auto renamed = std::make_shared<AudioClip>(*it->second);
        renamed->name = name;
        return renamed;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->path = path;
    clip->kind = kind;
    // The length comes from the file itself, so that timing by it works on a silent run too.
    clip->length = SoundFileSeconds(path);
    if (clip->length <= 0.0)
        Log::Warning("Audio: cannot read " + path + "; the clip " + name + " is silent");
    else if (mixer::Opening())
        clip->awaitingDevice = true;  // read at its first use
    else if (!(clip->native = mixer::LoadNative(path, kind)) && mixer::EnsureOpen())
        Log::Warning("Audio: the mixer cannot play " + path + "; the clip " + name + " is silent");
    clips.emplace(key, clip);
    return clip;
}

}  // namespace platform
