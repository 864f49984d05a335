#!/usr/bin/env python3
"""Rebuilds every sound, music track and switch sprite of the game into assets/.

    tools/make_audio_assets.py [--only sfx|music|ui]

Effects are synthesised here (tools/sound_synth.py). Music is composed as MIDI
(tools/music_midi.py), rendered with fluidsynth through Debian's FluidR3 General MIDI
soundfont (MIT licence, so the rendered tracks carry no copyleft), then trimmed, faded and
levelled with sox and encoded as Ogg Vorbis. Needs, on Debian:
    apt-get install sox libsox-fmt-all fluidsynth fluid-soundfont-gm
Every choice is seeded, so a rebuild gives the same notes and the same effects.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import music_midi  # noqa: E402
import sound_synth  # noqa: E402
import switch_sprites  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"

MUSIC_RMS_DB = -19.0   # the three tracks play at the same loudness
MUSIC_PEAK_DB = -1.5   # and never near full scale (Vorbis overshoots a little)
RING_SECONDS = 2.6     # the final chord rings this long after the last bar
FADE_SECONDS = 3.2     # and fades out over the last bar and the ring
OGG_QUALITY = "4"


def need(tool):
    if not shutil.which(tool):
        sys.exit("make_audio_assets: %s is missing (apt-get install sox libsox-fmt-all "
                 "fluidsynth fluid-soundfont-gm)" % tool)


def run(*cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def sox_stats(path):
    out = subprocess.run(["sox", path, "-n", "stats"], check=True, capture_output=True,
                         text=True).stderr
    stats = {}
    for line in out.splitlines():
        m = re.match(r"(.+?)\s{2,}(-?[\d.]+|-inf)", line)
        if m:
            stats[m.group(1).strip()] = float(m.group(2)) if m.group(2) != "-inf" else -200.0
    return stats


LONG_EFFECT_SECONDS = 3.0  # longer effects are kept as Ogg Vorbis, the rest as plain WAV


def make_effects():
    for folder, name, x in sound_synth.effects():
        d = os.path.join(ASSETS, "audio", folder)
        os.makedirs(d, exist_ok=True)
        seconds = len(x) / sound_synth.RATE
        wav = os.path.join(d, name + ".wav")
        sound_synth.write_wav(wav, x)
        if seconds > LONG_EFFECT_SECONDS:
            need("sox")
            run("sox", wav, "-C", OGG_QUALITY, os.path.join(d, name + ".ogg"))
            os.remove(wav)
        print("effect %-20s %.2f s" % (name, seconds))


def make_music(soundfont):
    need("fluidsynth")
    need("sox")
    if not os.path.exists(soundfont):
        sys.exit("make_audio_assets: %s is missing (apt-get install fluid-soundfont-gm)"
                 % soundfont)
    d = os.path.join(ASSETS, "audio", "music")
    os.makedirs(d, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, style in music_midi.styles().items():
            parts, end = music_midi.compose(style)
            beat = 60.0 / style.tempo
            ring_beats = RING_SECONDS / beat + 4
            mid = os.path.join(tmp, name + ".mid")
            music_midi.write_midi(mid, style.tempo, parts, end + ring_beats)
            raw = os.path.join(tmp, name + ".raw.wav")
            run("fluidsynth", "-ni", "-q", "-g", "0.5", "-r", "44100", "-F", raw, soundfont, mid)
            length = end * beat + RING_SECONDS
            shaped = os.path.join(tmp, name + ".wav")
            run("sox", raw, shaped, "trim", "0", "%.3f" % length, "fade", "t", "0.005",
                "%.3f" % length, "%.3f" % FADE_SECONDS)
            st = sox_stats(shaped)
            gain = min(MUSIC_RMS_DB - st["RMS lev dB"], MUSIC_PEAK_DB - st["Pk lev dB"])
            out = os.path.join(d, name + ".ogg")
            run("sox", shaped, "-C", OGG_QUALITY, out, "gain", "%.2f" % gain)
            print("music  %-20s %.1f s, gain %+.1f dB" % (name, length, gain))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--only", choices=["sfx", "music", "ui"])
    ap.add_argument("--soundfont", default=SOUNDFONT,
                    help="a General MIDI .sf2 for the music (default: %(default)s)")
    args = ap.parse_args()
    if args.only in (None, "sfx"):
        make_effects()
    if args.only in (None, "music"):
        make_music(args.soundfont)
    if args.only in (None, "ui"):
        d = os.path.join(ASSETS, "ui")
        os.makedirs(d, exist_ok=True)
        for f in switch_sprites.write_all(d):
            print("sprite", f)


if __name__ == "__main__":
    main()
