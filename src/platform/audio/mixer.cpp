#include "platform/audio/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/log/log.h"

namespace platform::mixer {
namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;  // about 23 ms: low latency for one-shots, no underruns
constexpr int kMixChannels = 32;     // chained merges overlap many short effects
// Nobody hears the dummy driver; SDL waits two buffers for it to drain when it closes, which
// with a short buffer is 12 ms instead of 46 at the end of every headless run.
constexpr int kDummyBufferFrames = 256;

// Clamps to 0..1, scales to SDL_mixer's 0..128 and rounds to nearest: 0.3 gives int(38.9) = 38,
// and 1.5 gives 128.
int ToMixVolume(float v) {
    return int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

struct Backend {
    bool tried = false;
    bool open = false;
    bool preferSilence = false;
    std::string driver;
    const void* musicOwner = nullptr;
    std::map<std::string, std::shared_ptr<AudioClip>> clips;
    // The default device opening in the background (OpenInBackground), and how it went; read
    // once the thread is joined.
    // An SDL thread, so that SDL frees what it keeps for the thread (its error text) as it ends.
    SDL_Thread* opener = nullptr;
    bool openerOpened = false;
    std::string openerError;
    bool startedWithoutMixer = false;  // SDL's audio kept up after the device failed

    ~Backend() {
        if (opener) {
            SDL_WaitThread(opener, nullptr);
            if (openerOpened && SDL_WasInit(SDL_INIT_AUDIO)) open = true;
            startedWithoutMixer = !openerOpened;
        }
        if (startedWithoutMixer && SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // At exit; if SDL's audio was already shut down, there is nothing left to close.
        if (!open || !SDL_WasInit(SDL_INIT_AUDIO)) return;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [key, clip] : clips) {
            if (!clip->native) continue;
            if (clip->kind == ClipKind::Music)
                Mix_FreeMusic(static_cast<Mix_Music*>(clip->native));
            else
                Mix_FreeChunk(static_cast<Mix_Chunk*>(clip->native));
            clip->native = nullptr;
        }
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

Backend& B() {
    static Backend backend;
    return backend;
}

// A run without a window, or with an offscreen or dummy one, has no one listening: mix into
// the dummy driver. The user's own SDL_AUDIODRIVER always wins.
std::string ChosenDriver(bool preferSilence) {
    if (const char* env = std::getenv("SDL_AUDIODRIVER"); env && *env) return {};
    if (preferSilence || !SDL_WasInit(SDL_INIT_VIDEO)) return "dummy";
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || std::strcmp(video, "offscreen") == 0 || std::strcmp(video, "dummy") == 0)
        return "dummy";
    return {};  // SDL's own order of drivers
}

// After the device opened: the mixer's own set-up.
void FinishOpening(const std::string& driver) {
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(kMixChannels);
    const char* name = SDL_GetCurrentAudioDriver();
    B().driver = name ? name : driver;
}

bool StartAudio(const std::string& driver, std::string& error) {
    if (!driver.empty())
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    error = SDL_GetError();
    return false;
}

bool OpenDevice(const std::string& driver, std::string& error) {
    const int frames = driver == "dummy" ? kDummyBufferFrames : kBufferFrames;
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, frames) == 0) return true;
    error = Mix_GetError();
    return false;
}

bool OpenWith(const std::string& driver, std::string& error) {
    if (!StartAudio(driver, error)) return false;
    if (!OpenDevice(driver, error)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    FinishOpening(driver);
    return true;
}

// How an opening ends: on the device, else on the silent driver, else without a mixer.
void Opened(bool onDevice, const std::string& driver, const std::string& error) {
    Backend& b = B();
    if (onDevice) {
        b.open = true;
    } else if (driver != "dummy") {
        // No device here (or a broken one): keep the game running on the silent driver.
        std::string dummyError;
        b.open = OpenWith("dummy", dummyError);
        Log::Warning("Audio: no sound device (" + error + "); sounds are silent");
    } else {
        Log::Warning("Audio: the mixer could not start (" + error + "); sounds are silent");
    }
    if (!b.open) b.driver = "none";
}

int OpenTheDevice(void*) {
    Backend& b = B();
    std::string failure;
    b.openerOpened = OpenDevice("", failure);
    b.openerError = failure;
    return 0;
}

// Waits for the opening in the background and finishes it on this thread. A device that
// failed leaves the game without a mixer rather than on the silent driver: stopping SDL's
// audio to start that one takes longer than a frame (66 ms seen), and nobody hears either.
bool Settle() {
    Backend& b = B();
    SDL_WaitThread(b.opener, nullptr);
    b.opener = nullptr;
    b.tried = true;
    if (b.openerOpened) {
        FinishOpening("");
        b.open = true;
    } else {
        Log::Warning("Audio: no sound device (" + b.openerError + "); sounds are silent");
        b.driver = "none";
        b.startedWithoutMixer = true;  // stopped at exit
    }
    return b.open;
}

}  // namespace

bool EnsureOpen() {
    Backend& b = B();
    if (b.opener) return Settle();
    if (b.tried) return b.open;
    b.tried = true;
    const std::string driver = ChosenDriver(b.preferSilence);
    std::string error;
    Opened(OpenWith(driver, error), driver, error);
    return b.open;
}

void OpenInBackground() {
    Backend& b = B();
    if (b.tried || b.opener) return;
    const std::string driver = ChosenDriver(b.preferSilence);
    if (!driver.empty()) return;  // the silent driver (or the user's own) opens at once
    std::string error;
    if (!StartAudio(driver, error)) return;  // EnsureOpen tries again and says why
    // Only the device's opening runs there: SDL's subsystems start and stop on this thread.
    b.opener = SDL_CreateThread(OpenTheDevice, "audio opening", nullptr);
    if (!b.opener) SDL_QuitSubSystem(SDL_INIT_AUDIO);  // EnsureOpen opens it here instead
}

bool Opening() {
    return B().opener != nullptr;
}

const std::string& DriverName() {
    return B().driver;
}

void PreferSilence(bool silent) {
    B().preferSilence = silent;
}

std::map<std::string, std::shared_ptr<AudioClip>>& Clips() {
    return B().clips;
}

std::string ClipKey(const std::string& path, ClipKind kind) {
    return (kind == ClipKind::Music ? "music:" : "effect:") + path;
}

void* Native(const AudioClip& clip) {
    if (!clip.awaitingDevice) return clip.native;
    // a renamed copy reads the sound of the clip it was copied from
    auto it = B().clips.find(ClipKey(clip.path, clip.kind));
    if (it == B().clips.end()) return nullptr;
    AudioClip& shared = *it->second;
    if (shared.awaitingDevice) {
        shared.awaitingDevice = false;
        shared.native = LoadNative(shared.path, shared.kind);
        if (!shared.native && B().open)
            Log::Warning("Audio: the mixer cannot play " + shared.path + "; the clip " +
                         shared.name + " is silent");
    }
    return shared.native;
}

void* LoadNative(const std::string& path, ClipKind kind) {
    if (!EnsureOpen()) return nullptr;
    if (kind == ClipKind::Music) return Mix_LoadMUS(path.c_str());
    return Mix_LoadWAV(path.c_str());
}

int PlayEffect(void* chunk, bool loop, float volume) {
    if (!chunk || !B().open) return -1;
    // The first -1 asks for any free channel; with all 32 busy the call returns -1 and the effect
    // is dropped. The last argument counts repeats: -1 is endless, 0 plays once.
    const int channel = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(chunk), loop ? -1 : 0);
    // A channel keeps the volume of its previous sound, so each new effect sets its own.
    if (channel >= 0) Mix_Volume(channel, ToMixVolume(volume));
    return channel;
}

namespace {
// A caller may keep a channel number after its effect has ended, when the mixer may have given
// that channel to another sound. Comparing the chunk as well keeps the caller from acting on a
// different clip.
bool Holds(int channel, const void* chunk) {
    return channel >= 0 && chunk && B().open && Mix_Playing(channel) &&
           Mix_GetChunk(channel) == chunk;
}
}  // namespace

void HaltEffect(int channel, const void* chunk) {
    if (Holds(channel, chunk)) Mix_HaltChannel(channel);
}
void PauseEffect(int channel, const void* chunk) {
    if (Holds(channel, chunk)) Mix_Pause(channel);
}
void ResumeEffect(int channel, const void* chunk) {
    if (Holds(channel, chunk)) Mix_Resume(channel);
}
void SetEffectVolume(int channel, const void* chunk, float volume) {
    if (Holds(channel, chunk)) Mix_Volume(channel, ToMixVolume(volume));
}

void PlayMusic(void* music, bool loop, float volume, const void* owner) {
    Backend& b = B();
    if (!b.open) return;
    // Ownership moves even when the track is null, so a silent music clip still ends the previous
    // music and shuts out its owner's later calls.
    b.musicOwner = owner;
    if (!music) {
        Mix_HaltMusic();
        return;
    }
    Mix_VolumeMusic(ToMixVolume(volume));
    Mix_PlayMusic(static_cast<Mix_Music*>(music), loop ? -1 : 0);
}
void HaltMusic(const void* owner) {
    Backend& b = B();
    // A source whose music was replaced still gets here through its own Stop; this check keeps it
    // from halting the newer music.
    if (!b.open || b.musicOwner != owner) return;
    Mix_HaltMusic();
    b.musicOwner = nullptr;
}
void PauseMusic(const void* owner) {
    if (B().open && B().musicOwner == owner) Mix_PauseMusic();
}
void ResumeMusic(const void* owner) {
    if (B().open && B().musicOwner == owner) Mix_ResumeMusic();
}
void SetMusicVolume(const void* owner, float volume) {
    if (B().open && B().musicOwner == owner) Mix_VolumeMusic(ToMixVolume(volume));
}

}  // namespace platform::mixer
