"""Small synthesis kit for the game's sound effects: oscillators, envelopes, filters and the
recipes of every effect. Standard library only; every sound is a list of floats at RATE Hz,
mono, and every random choice comes from a seeded generator, so a rebuild makes the same
sounds."""

import math
import random
import struct
import wave

RATE = 44100
TAU = 2.0 * math.pi


def samples(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * samples(seconds)


def mix_into(dest, src, at=0.0, gain=1.0):
    """Adds src into dest starting at `at` seconds, growing dest when needed."""
    start = samples(at)
    end = start + len(src)
    if end > len(dest):
        dest.extend([0.0] * (end - len(dest)))
    for i, v in enumerate(src):
        dest[start + i] += v * gain
    return dest


def release(x, seconds=0.006):
    """Ramps the last few milliseconds down to zero, so that a tone cut short mid-ring ends
    without a click."""
    n = min(len(x), max(1, samples(seconds)))
    for i in range(n):
        x[len(x) - 1 - i] *= i / n
    return x


def partials(freq, seconds, parts, attack=0.002, bend=None, vibrato=None):
    """A struck or plucked tone: a sum of sine partials (ratio, amplitude, decay time), each
    decaying exponentially after a short linear attack. `bend(t)` multiplies the pitch,
    `vibrato` is (rate Hz, depth in semitones)."""
    n = samples(seconds)
    out = [0.0] * n
    a_n = max(1, samples(attack))
    for ratio, amp, decay in parts:
        k = math.exp(-1.0 / (decay * RATE))
        env = amp
        ph = 0.0  # every partial starts at zero with the attack: no click
        for i in range(n):
            t = i / RATE
            f = freq * ratio
            if bend:
                f *= bend(t)
            if vibrato:
                f *= 2.0 ** (vibrato[1] * math.sin(TAU * vibrato[0] * t) / 12.0)
            if f >= RATE / 2:
                break
            ph += TAU * f / RATE
            a = env * (i / a_n if i < a_n else 1.0)
            out[i] += a * math.sin(ph)
            env *= k
    return release(out)


def fm_bell(freq, seconds, ratio=3.5, index=2.2, decay=0.5, index_decay=0.25, amp=1.0):
    """Two-operator FM: a bright bell whose brightness fades faster than its body."""
    n = samples(seconds)
    out = [0.0] * n
    ka = math.exp(-1.0 / (decay * RATE))
    ki = math.exp(-1.0 / (index_decay * RATE))
    a, idx = amp, index
    pc = pm = 0.0
    dc, dm = TAU * freq / RATE, TAU * freq * ratio / RATE
    att = samples(0.002)
    for i in range(n):
        pm += dm
        pc += dc
        out[i] = a * math.sin(pc + idx * math.sin(pm)) * (i / att if i < att else 1.0)
        a *= ka
        idx *= ki
    return release(out)


def noise(seconds, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(samples(seconds))]


def lowpass(x, cutoff):
    """One-pole lowpass; `cutoff` is Hz or a function of time."""
    y, out = 0.0, []
    for i, v in enumerate(x):
        c = cutoff(i / RATE) if callable(cutoff) else cutoff
        a = 1.0 - math.exp(-TAU * c / RATE)
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    lp = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, lp)]


def bandpass(x, centre, q=1.0):
    """A state-variable bandpass whose centre (Hz, or a function of time) may move."""
    low = band = 0.0
    out = []
    damp = 1.0 / q
    for i, v in enumerate(x):
        c = centre(i / RATE) if callable(centre) else centre
        f = 2.0 * math.sin(math.pi * min(c, RATE / 6) / RATE)
        high = v - low - damp * band
        band += f * high
        low += f * band
        out.append(band)
    return out


def shape(x, env):
    """Multiplies by env(t)."""
    return [v * env(i / RATE) for i, v in enumerate(x)]


def exp_decay(tau, attack=0.0):
    def env(t):
        rise = min(1.0, t / attack) if attack > 0 else 1.0
        return rise * math.exp(-t / tau)

    return env


def swell(seconds, peak_at):
    """Rises as a raised cosine to 1 at peak_at (a fraction of seconds), then falls to 0."""

    def env(t):
        p = t / seconds
        if p <= 0 or p >= 1:
            return 0.0
        if p < peak_at:
            return 0.5 - 0.5 * math.cos(math.pi * p / peak_at)
        return 0.5 + 0.5 * math.cos(math.pi * (p - peak_at) / (1 - peak_at))

    return env


def sweep_sine(f0, f1, seconds, tau):
    """A sine gliding exponentially from f0 to f1, decaying with time constant tau."""
    n = samples(seconds)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        f = f0 * (f1 / f0) ** min(1.0, t / seconds)
        ph += TAU * f / RATE
        out.append(math.sin(ph) * math.exp(-t / tau))
    return release(out)


def finish(x, peak_db, fade_in=0.002, fade_out=0.012, tail=0.0):
    """Takes off any DC, fades the ends so the clip starts and ends at zero (no click), adds
    `tail` seconds of silence and scales the peak to `peak_db` dBFS."""
    if not x:
        return x
    mean = sum(x) / len(x)
    x = [v - mean for v in x]
    fi, fo = max(1, samples(fade_in)), max(1, samples(fade_out))
    n = len(x)
    for i in range(min(fi, n)):
        x[i] *= i / fi
    for i in range(min(fo, n)):
        x[n - 1 - i] *= i / fo
    x.extend([0.0] * samples(tail))
    peak = max(abs(v) for v in x) or 1.0
    gain = 10 ** (peak_db / 20.0) / peak
    return [v * gain for v in x]


def write_wav(path, x):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for v in x:
            frames += struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767)))
        w.writeframes(bytes(frames))


def note_hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


# --- The effects -------------------------------------------------------------------------


def cube_hit(variant):
    """A plastic block knocking on a wooden board: a short bright click, a hollow body tone
    and a low thump; each variant has its own pitch and brightness."""
    f0 = [520.0, 590.0, 470.0, 655.0][variant]
    bright = [1.0, 0.8, 1.15, 0.9][variant]
    body = partials(f0, 0.2, [(1.0, 1.0, 0.04), (2.32, 0.45 * bright, 0.025),
                              (4.08, 0.22 * bright, 0.012)])
    click = lowpass(bandpass(noise(0.03, 100 + variant), 2600 * bright, q=1.4), 6000)
    click = shape(click, exp_decay(0.004))
    thump = partials(f0 * 0.27, 0.12, [(1.0, 0.7, 0.03)])
    out = body
    mix_into(out, click, gain=0.9)
    mix_into(out, thump)
    return finish(out, -6.0)


def throw(variant):
    """Air rushing past the thrown cube: noise through a band that rises as it swells."""
    dur = [0.3, 0.26, 0.34][variant]
    f0, f1 = [(350, 1700), (450, 2100), (300, 1400)][variant]
    centre = lambda t: f0 * (f1 / f0) ** (t / dur)  # noqa: E731
    air = noise(dur, 200 + variant)
    # two band stages and a lowpass that follows them: a soft rush, not a hiss
    air = bandpass(bandpass(air, centre, q=1.3), centre, q=1.3)
    air = lowpass(air, lambda t: 2.2 * centre(t))
    air = shape(air, swell(dur, [0.55, 0.45, 0.6][variant]))
    return finish(air, -9.0)


def click():
    """A soft, short tick for every button."""
    tick = partials(1850.0, 0.05, [(1.0, 1.0, 0.006), (1.73, 0.5, 0.003)])
    snap = shape(highpass(noise(0.01, 300), 3000), exp_decay(0.0015))
    mix_into(tick, snap, gain=0.5)
    return finish(tick, -10.0, fade_out=0.01)


def mellow(freq, seconds, tau, bend=None, vibrato=None):
    """A rounded square wave (odd partials that fade fast): a gentle, toy-like lead."""
    parts = [(1.0, 1.0, tau), (3.0, 0.3, tau * 0.5), (5.0, 0.12, tau * 0.3), (2.0, 0.15, tau * 0.6)]
    return partials(freq, seconds, parts, attack=0.01, bend=bend, vibrato=vibrato)


def game_over():
    """Three falling notes, the last one sagging: a friendly 'oh no'."""
    out = []
    mix_into(out, mellow(note_hz(67), 0.3, 0.25), 0.0)
    mix_into(out, mellow(note_hz(63), 0.3, 0.25), 0.26)
    last = mellow(note_hz(60), 1.1, 0.6, bend=lambda t: 2 ** (-0.35 * min(1.0, t / 0.9) / 12),
                  vibrato=(5.5, 0.15))
    mix_into(out, last, 0.52)
    return finish(out, -6.0, fade_out=0.05)


def new_cube_screen():
    """A rising bell arpeggio that rings out."""
    out = []
    for i, m in enumerate([72, 76, 79, 84]):
        mix_into(out, fm_bell(note_hz(m), 1.0, ratio=3.5, index=1.6, decay=0.45), 0.08 * i,
                 gain=0.55)
    return finish(out, -6.0, fade_out=0.08)


def brass(freq, seconds, tau):
    parts = [(float(k), 1.0 / k, tau * (1.2 - 0.1 * k)) for k in range(1, 8)]
    return partials(freq, seconds, parts, attack=0.015)


def combo_fanfare():
    """A short fanfare, I - IV - V - I, crowned with sparkling bells."""
    out = []
    chords = [(0.0, [72, 76, 79], 0.16), (0.16, [72, 77, 81], 0.16), (0.32, [74, 79, 83], 0.16),
              (0.5, [76, 79, 84], 0.9)]
    for at, notes, length in chords:
        for m in notes:
            mix_into(out, brass(note_hz(m), length + 0.25, 0.12 if length < 0.5 else 0.45), at,
                     gain=0.3)
    rng = random.Random(7)
    for i in range(7):
        m = rng.choice([88, 91, 93, 96, 100])
        mix_into(out, fm_bell(note_hz(m), 0.6, ratio=2.0, index=1.2, decay=0.2), 0.55 + 0.09 * i,
                 gain=0.18)
    return finish(out, -5.0, fade_out=0.1)


def best_score():
    """A bright two-note chime, and a shimmer above it."""
    out = []
    mix_into(out, fm_bell(note_hz(88), 1.0, ratio=2.0, index=1.5, decay=0.4), 0.0, gain=0.6)
    mix_into(out, fm_bell(note_hz(93), 1.1, ratio=2.0, index=1.5, decay=0.5), 0.12, gain=0.6)
    rng = random.Random(11)
    for i in range(6):
        mix_into(out, fm_bell(rng.uniform(2500, 4200), 0.3, ratio=1.5, index=0.8, decay=0.08),
                 0.2 + 0.07 * i, gain=0.12)
    return finish(out, -5.0, fade_out=0.1)


def buff_use():
    """A round, soft explosion: a falling boom under a burst of darkening noise."""
    boom = sweep_sine(160.0, 42.0, 0.5, 0.22)
    darkening = lambda t: 3200 * math.exp(-t / 0.12) + 250  # noqa: E731
    burst = lowpass(lowpass(noise(0.9, 400), darkening), darkening)
    burst = shape(burst, exp_decay(0.2, attack=0.004))
    crack = shape(highpass(noise(0.03, 401), 2000), exp_decay(0.006))
    out = boom
    mix_into(out, burst, gain=1.6)
    mix_into(out, crack, gain=0.5)
    return finish(out, -4.0, fade_out=0.1)


def buff_cancel():
    """Two falling blips: put away."""
    out = []
    mix_into(out, mellow(note_hz(76), 0.12, 0.05), 0.0)
    mix_into(out, mellow(note_hz(71), 0.16, 0.06), 0.1)
    return finish(out, -9.0, fade_out=0.02)


def destroy_and_count():
    """A rising magic sweep, and bells counting upwards as the cubes clear."""
    sweep = []
    n = samples(0.6)
    ph = 0.0
    for i in range(n):
        t = i / RATE
        f = 300 * (5.0 ** (t / 0.6))
        ph += TAU * f / RATE
        trem = 0.6 + 0.4 * math.sin(TAU * 18 * t)
        sweep.append(math.sin(ph + 1.5 * math.sin(ph * 2.01)) * trem * swell(0.6, 0.7)(t))
    out = lowpass(sweep, 5000)
    for i, m in enumerate([79, 81, 84, 86, 88, 91, 93]):
        mix_into(out, fm_bell(note_hz(m), 0.5, ratio=3.0, index=1.0, decay=0.15), 0.25 + 0.09 * i,
                 gain=0.4)
    return finish(out, -5.0, fade_out=0.08)


# The merge sounds climb a major pentatonic scale, one step per combo index.
COMBO_NOTES = [72, 74, 76, 79, 81, 84, 86, 88, 91, 93]


def combo(index):
    """A marimba-like bar with a bell an octave up: higher for each step of a combo."""
    m = COMBO_NOTES[index]
    f = note_hz(m)
    bar = partials(f, 0.6, [(1.0, 1.0, 0.28), (3.93, 0.25, 0.05), (9.2, 0.06, 0.02)],
                   attack=0.001)
    mix_into(bar, fm_bell(f * 2, 0.5, ratio=3.0, index=0.8, decay=0.12), gain=0.25)
    # Higher notes sound louder at the same level: lower the peak a little as they climb.
    return finish(bar, -6.0 - 0.18 * index, fade_out=0.05)


def rescue_countdown():
    """Ten seconds of a clock ticking over a soft heartbeat pulse; the last three ticks are
    higher, urging the player."""
    out = silence(10.4)
    for s in range(10):
        f = 1250.0 if s < 7 else 1650.0
        tick = partials(f, 0.08, [(1.0, 1.0, 0.012), (2.6, 0.4, 0.006)])
        mix_into(out, tick, s, gain=0.8)
        tock = partials(f * 0.72, 0.06, [(1.0, 1.0, 0.01), (2.6, 0.3, 0.005)])
        mix_into(out, tock, s + 0.5, gain=0.4)
        beat = partials(65.0, 0.35, [(1.0, 1.0, 0.09), (2.0, 0.3, 0.05)], attack=0.01)
        mix_into(out, beat, s + 0.02, gain=0.9)
    return finish(out, -8.0, fade_out=0.1)


def effects():
    """Every effect: (folder, name, samples)."""
    out = []
    for v in range(4):
        out.append(("sfx", "cube_hit_%d" % (v + 1), cube_hit(v)))
    for v in range(3):
        out.append(("sfx", "throw_%d" % (v + 1), throw(v)))
    out += [("sfx", "click", click()), ("sfx", "game_over", game_over()),
            ("sfx", "new_cube_screen", new_cube_screen()),
            ("sfx", "combo_fanfare", combo_fanfare()), ("sfx", "best_score", best_score()),
            ("sfx", "buff_use", buff_use()), ("sfx", "buff_cancel", buff_cancel()),
            ("sfx", "destroy_and_count", destroy_and_count()),
            ("sfx", "rescue_countdown", rescue_countdown())]
    for i in range(len(COMBO_NOTES)):
        out.append(("combo", "combo_%02d" % (i + 1), combo(i)))
    return out
