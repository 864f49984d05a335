#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// A sound file decoded to 16-bit samples, channels interleaved.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;

    double Seconds() const {
        return rate > 0 && channels > 0 ? double(samples.size()) / (rate * channels) : 0.0;
    }
};

/// Decodes a WAV (16-bit) or Ogg Vorbis file without the mixer; nullopt when it cannot be read.
std::optional<Pcm> ReadPcmFile(const std::string& path);

/// The length of a WAV or Ogg Vorbis file in seconds, read from its headers where the format
/// allows; 0 when it cannot be read.
double SoundFileSeconds(const std::string& path);

}  // namespace platform
