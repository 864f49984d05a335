// The sounds we ship, as the scene loads them: every file there, no clipping, no click at
// either end, music with no silent gap, and combo sounds that climb.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "platform/audio/pcm_file.h"
#include "scene/audio_builder.h"

namespace {

using platform::AudioClipRef;
using platform::Pcm;

double Db(double linear) {
    return 20.0 * std::log10(std::max(linear, 1e-9));
}

double PeakDb(const Pcm& pcm) {
    int peak = 0;
    for (int16_t s : pcm.samples) peak = std::max(peak, std::abs(int(s)));
    return Db(peak / 32768.0);
}

/// The loudest frame among the first and last `frames` frames of the file.
double EdgeDb(const Pcm& pcm, size_t frames, bool atEnd) {
    const size_t n = pcm.samples.size();
    const size_t count = std::min(n, frames * size_t(pcm.channels));
    int peak = 0;
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int(pcm.samples[atEnd ? n - 1 - i : i])));
    return Db(peak / 32768.0);
}

/// RMS of each `seconds`-long window, in dBFS.
std::vector<double> WindowRmsDb(const Pcm& pcm, double seconds) {
    const size_t w = size_t(seconds * pcm.rate) * size_t(pcm.channels);
    std::vector<double> out;
    for (size_t start = 0; start + w <= pcm.samples.size(); start += w) {
        double sum = 0;
        for (size_t i = start; i < start + w; ++i) sum += double(pcm.samples[i]) * pcm.samples[i];
        out.push_back(Db(std::sqrt(sum / double(w)) / 32768.0));
    }
    return out;
}

/// The pitch of the steadiest part of a mono tone, by autocorrelation (the shortest period
/// that correlates nearly as well as the best one, so octaves do not fool it).
double PitchHz(const Pcm& pcm) {
    const size_t from = size_t(0.03 * pcm.rate), length = 2048;
    const auto& s = pcm.samples;
    std::vector<double> corr;
    const int minLag = pcm.rate / 3000, maxLag = pcm.rate / 150;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double c = 0, e = 0;
        for (size_t i = from; i < from + length; ++i) {
            c += double(s[i]) * s[i + size_t(lag)];
            e += double(s[i]) * s[i];
        }
        corr.push_back(c / e);
    }
    const double best = *std::max_element(corr.begin(), corr.end());
    for (size_t k = 1; k + 1 < corr.size(); ++k)
        if (corr[k] >= 0.9 * best && corr[k] >= corr[k - 1] && corr[k] >= corr[k + 1])
            return double(pcm.rate) / double(minLag + int(k));
    return 0.0;
}

class ShippedSounds : public testing::Test {
  protected:
    ShippedSounds() {
        platform::Log::SetEcho(false);
        const AudioControllers c = BuildAudioControllers(scene);
        const AudioManager& m = *c.manager;
        effects = m.cubeHitSoundsList;
        effects.insert(effects.end(), m.throwCubeSoundsList.begin(), m.throwCubeSoundsList.end());
        for (const AudioClipRef& clip :
             {m.clickSound, m.gameOverSound, m.newCubeScreenSound, m.specialCombosSound,
              m.bestScoreSound, m.buffUseSound, m.buffCancelSound, m.destroyAndCountSound})
            effects.push_back(clip);
        combos = c.combos->comboSoundsList;
        effects.insert(effects.end(), combos.begin(), combos.end());
        tracks = c.music->Playlist();
    }
    static Pcm Decode(const AudioClipRef& clip) {
        auto pcm = platform::ReadPcmFile(clip->path);
        if (!pcm) ADD_FAILURE() << clip->path << " does not decode";
        return pcm ? *pcm : Pcm{};
    }

    platform::Scene scene;
    std::vector<AudioClipRef> effects, combos, tracks;
};

TEST_F(ShippedSounds, EveryClipIsThereAndPlaysInTheMixer) {
    EXPECT_EQ(effects.size(), 4u + 3u + 8u + 10u);
    EXPECT_GE(tracks.size(), 3u);
    for (const auto* list : {&effects, &tracks})
        for (const AudioClipRef& clip : *list) {
            ASSERT_TRUE(clip);
            EXPECT_GT(clip->length, 0.0) << clip->name;
            EXPECT_NE(clip->native, nullptr) << clip->name;
        }
}

TEST_F(ShippedSounds, NoClipClipsOrClicksAndNoneIsBarelyAudible) {
    for (const auto* list : {&effects, &tracks})
        for (const AudioClipRef& clip : *list) {
            const Pcm pcm = Decode(clip);
            const double peak = PeakDb(pcm);
            EXPECT_LT(peak, -0.5) << clip->name;
            EXPECT_GT(peak, -14.0) << clip->name;
            // Both ends lie at silence: a jump from or to it is heard as a click, in a loop too.
            EXPECT_LT(EdgeDb(pcm, 2, false), -40.0) << clip->name << " start";
            EXPECT_LT(EdgeDb(pcm, 2, true), -40.0) << clip->name << " end";
        }
}

TEST_F(ShippedSounds, MusicHasNoSilentGapAndTheTracksMatchInLoudness) {
    std::vector<double> loudness;
    for (const AudioClipRef& track : tracks) {
        const Pcm pcm = Decode(track);
        EXPECT_GT(pcm.Seconds(), 45.0) << track->name;
        const std::vector<double> windows = WindowRmsDb(pcm, 0.1);
        // All but the final fade-out (the last 3 s) carries sound.
        const size_t body = windows.size() - 30;
        for (size_t k = 0; k < body; ++k)
            EXPECT_GT(windows[k], -45.0) << track->name << " at " << double(k) / 10 << " s";
        const auto whole = WindowRmsDb(pcm, pcm.Seconds() - 0.01);
        loudness.push_back(whole.at(0));
    }
    const auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LT(*loudest - *quietest, 2.0);
}

TEST_F(ShippedSounds, TheComboSoundsClimbWithTheComboIndex) {
    double previous = 0.0;
    for (const AudioClipRef& clip : combos) {
        const double pitch = PitchHz(Decode(clip));
        EXPECT_GT(pitch, previous * 1.05) << clip->name;
        previous = pitch;
    }
}

}  // namespace
