/*
 * Reads sound files without needing an open mixer, choosing the decoder by the first four bytes
 * and not by the file extension. ReadPcmFile decodes a whole file to interleaved 16-bit samples.
 * SoundFileSeconds asks the Ogg decoder for the stream length, and decodes a WAV in full to count
 * its samples.
 */
#include "platform/audio/pcm_file.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace platform {
namespace {

enum class Format { Unknown, Wav, Ogg };

// A file that cannot be opened, has fewer than four bytes or starts with anything else is Unknown,
// which ends as nullopt or 0 seconds in the callers.
Format Sniff(const std::string& path) {
    char magic[4] = {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Format::Unknown;
    const size_t n = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    if (n != sizeof magic) return Format::Unknown;
    if (std::memcmp(magic, "RIFF", 4) == 0) return Format::Wav;
    if (std::memcmp(magic, "OggS", 4) == 0) return Format::Ogg;
    return Format::Unknown;
}

std::optional<Pcm> ReadWav(const std::string& path) {
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &buffer, &length)) return std::nullopt;
    // Any PCM layout SDL reads becomes 16-bit at the file's own rate and channel count.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, wav.channels,
                          wav.freq) < 0) {
        SDL_FreeWAV(buffer);
        return std::nullopt;
    }
    // SDL converts in place, so the buffer must hold the largest stage of the conversion: 1000
    // bytes with a len_mult of 2 need 2000.
    std::vector<Uint8> bytes(size_t(length) * size_t(cvt.len_mult));
    std::memcpy(bytes.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = bytes.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return std::nullopt;
    // SDL_ConvertAudio sets len_cvt; when no conversion was needed, the input length is the
    // result.
    const size_t converted = cvt.needed ? size_t(cvt.len_cvt) : size_t(length);
    Pcm pcm;
    pcm.rate = wav.freq;
    pcm.channels = wav.channels;
    // Two bytes make one sample, so 2000 bytes give 1000 samples, and an odd last byte is left
    // out.
    pcm.samples.resize(converted / sizeof(int16_t));
    std::memcpy(pcm.samples.data(), bytes.data(), pcm.samples.size() * sizeof(int16_t));
    return pcm;
}

std::optional<Pcm> ReadOgg(const std::string& path) {
    int channels = 0;
    int rate = 0;
    short* output = nullptr;
    const int frames = stb_vorbis_decode_filename(path.c_str(), &channels, &rate, &output);
    if (frames < 0 || !output) return std::nullopt;
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    // The decoder counts frames, with one sample per channel in each: 500 stereo frames are 1000
    // samples.
    pcm.samples.assign(output, output + size_t(frames) * size_t(channels));
    // stb_vorbis allocates the output with malloc and leaves it to the caller to free.
    std::free(output);
    return pcm;
}

}  // namespace

std::optional<Pcm> ReadPcmFile(const std::string& path) {
    switch (Sniff(path)) {
        case Format::Wav:
            return ReadWav(path);
        case Format::Ogg:
            return ReadOgg(path);
        case Format::Unknown:
            break;
    }
    return std::nullopt;
}

double SoundFileSeconds(const std::string& path) {
    if (Sniff(path) == Format::Ogg) {
        int error = 0;
        stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &error, nullptr);
        if (!v) return 0.0;
        const double seconds = stb_vorbis_stream_length_in_seconds(v);
        stb_vorbis_close(v);
        return seconds;
    }
    const std::optional<Pcm> pcm = ReadPcmFile(path);
    return pcm ? pcm->Seconds() : 0.0;
}

}  // namespace platform
