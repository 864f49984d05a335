#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"

// Internal to the audio facility: the one SDL2_mixer output of the process and thin calls
// into it. Every call is safe without a mixer (it does nothing).
namespace platform::mixer {

/// Opens the mixer on the first call; true when one runs. Waits for an opening in the
/// background.
bool EnsureOpen();
void OpenInBackground();
/// True while the device opens in the background.
bool Opening();
const std::string& DriverName();
void PreferSilence(bool silent);

/// The process's clips by path and kind; kept as long as the mixer, which frees their
/// decoded copies before it closes.
std::map<std::string, std::shared_ptr<AudioClip>>& Clips();
/// The key of a clip in Clips().
std::string ClipKey(const std::string& path, ClipKind kind);
/// The mixer's copy of a file (Mix_Chunk for effects, Mix_Music for music), or null.
void* LoadNative(const std::string& path, ClipKind kind);
/// The mixer's copy of a clip's file, read now if the clip was loaded while the device was
/// opening; null when silent.
void* Native(const AudioClip& clip);

/// Starts an effect on a free channel; the channel, or -1 when none sounded.
int PlayEffect(void* chunk, bool loop, float volume);
/// These act only while `channel` still plays `chunk` (a finished channel may be reused).
void HaltEffect(int channel, const void* chunk);
void PauseEffect(int channel, const void* chunk);
void ResumeEffect(int channel, const void* chunk);
void SetEffectVolume(int channel, const void* chunk, float volume);

/// Music has one stream: the last owner to play it holds it; the others' calls are ignored.
void PlayMusic(void* music, bool loop, float volume, const void* owner);
void HaltMusic(const void* owner);
void PauseMusic(const void* owner);
void ResumeMusic(const void* owner);
void SetMusicVolume(const void* owner, float volume);

}  // namespace platform::mixer
