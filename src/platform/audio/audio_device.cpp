/*
 * Forwards each call unchanged to the mixer function of the same name, so the device's state lives
 * there alone.
 */
#include "platform/audio/audio_device.h"

#include "platform/audio/mixer.h"

namespace platform {

bool AudioDevice::EnsureOpen() {
    return mixer::EnsureOpen();
}
const std::string& AudioDevice::DriverName() {
    return mixer::DriverName();
}
void AudioDevice::OpenInBackground() {
    mixer::OpenInBackground();
}
void AudioDevice::PreferSilence(bool silent) {
    mixer::PreferSilence(silent);
}

}  // namespace platform
