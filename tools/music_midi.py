"""The game's music as MIDI: a tiny Standard MIDI File writer and a composer that builds each
track from a chord plan, a form and a few seeded choices (melody, bass, arpeggio, pad and
drums). The files are rendered to sound with fluidsynth and a General MIDI soundfont.
Standard library only."""

import random
import struct

PPQ = 480
DRUMS = 9  # the General MIDI percussion channel (10, counted from 1)

MAJOR = [0, 2, 4, 5, 7, 9, 11]
QUALITIES = {
    "maj": [0, 4, 7],
    "min": [0, 3, 7],
    "maj7": [0, 4, 7, 11],
    "min7": [0, 3, 7, 10],
    "dom7": [0, 4, 7, 10],
    "sus2": [0, 2, 7],
    "add9": [0, 4, 7, 14],
}


class Part:
    def __init__(self, name, channel, program, volume=100, pan=64, reverb=40, chorus=0):
        self.name, self.channel, self.program = name, channel, program
        self.volume, self.pan, self.reverb, self.chorus = volume, pan, reverb, chorus
        self.notes = []  # (start beat, length in beats, pitch, velocity)

    def add(self, start, length, pitch, velocity):
        self.notes.append((start, length, int(pitch), max(1, min(127, int(velocity)))))


def _vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def _track_chunk(events):
    """events: (tick, order, bytes); note-offs sort before note-ons at the same tick."""
    data = bytearray()
    last = 0
    for tick, _, msg in sorted(events, key=lambda e: (e[0], e[1])):
        data += _vlq(tick - last) + msg
        last = tick
    data += _vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def write_midi(path, tempo_bpm, parts, end_beat):
    """`end_beat` is where the file ends: after the last note, so that a renderer that stops at
    the end of the file lets the final chord ring out."""
    us_per_beat = int(round(60_000_000 / tempo_bpm))
    conductor = [(0, 0, b"\xff\x51\x03" + us_per_beat.to_bytes(3, "big")),
                 (0, 0, b"\xff\x58\x04\x04\x02\x18\x08"),
                 (int(end_beat * PPQ), 9, b"\xff\x01\x04ring")]
    chunks = [_track_chunk(conductor)]
    for p in parts:
        ch = p.channel
        ev = [(0, 0, bytes([0xC0 | ch, p.program])),
              (0, 0, bytes([0xB0 | ch, 7, p.volume])),
              (0, 0, bytes([0xB0 | ch, 10, p.pan])),
              (0, 0, bytes([0xB0 | ch, 91, p.reverb])),
              (0, 0, bytes([0xB0 | ch, 93, p.chorus]))]
        for start, length, pitch, vel in p.notes:
            on = max(0, int(round(start * PPQ)))
            off = max(on + 1, int(round((start + length) * PPQ)))
            ev.append((on, 2, bytes([0x90 | ch, pitch, vel])))
            ev.append((off, 1, bytes([0x80 | ch, pitch, 0])))
        chunks.append(_track_chunk(ev))
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), PPQ)
    with open(path, "wb") as f:
        f.write(header + b"".join(chunks))


# --- Composition ---------------------------------------------------------------------------


def chord_pitches(key, chord):
    """chord = (degree offset in semitones from the key, quality) -> pitch classes."""
    root = (key + chord[0]) % 12
    return [(root + i) % 12 for i in QUALITIES[chord[1]]]


def in_range(pcs, low, high):
    return [p for p in range(low, high + 1) if p % 12 in pcs]


def voice(pcs, previous, low, high, size):
    """The voicing of `size` chord tones in [low, high] that moves least from `previous`."""
    pool = in_range(pcs, low, high)
    best, best_cost = None, None
    for i in range(len(pool) - size + 1):
        cand = pool[i:i + size]
        # every chord tone that fits should be there: skip windows that double a tone
        if len({p % 12 for p in cand}) < min(size, len(set(pcs))):
            continue
        cost = sum(abs(a - b) for a, b in zip(cand, previous)) if previous else abs(
            sum(cand) / size - (low + high) / 2)
        if best is None or cost < best_cost:
            best, best_cost = cand, cost
    return best or pool[:size]


class Style:
    def __init__(self, **kw):
        self.__dict__.update(kw)


def compose(style):
    """Builds every part of one track from its style; returns (parts, end beat)."""
    rng = random.Random(style.seed)
    lead = Part("lead", 0, style.lead, volume=style.lead_volume, pan=70, reverb=55)
    pad = Part("pad", 1, style.pad, volume=style.pad_volume, pan=50, reverb=70, chorus=40)
    arp = Part("arp", 2, style.arp, volume=style.arp_volume, pan=84, reverb=50)
    bass = Part("bass", 3, style.bass, volume=style.bass_volume, pan=64, reverb=20)
    drums = Part("drums", DRUMS, 0, volume=style.drum_volume, pan=64, reverb=30)

    bar = 0
    pad_voicing = None
    for section, chords in style.form:
        melody = None
        if section in style.melodies:
            melody = style.melodies[section]
        for i, chord in enumerate(chords):
            start = 4.0 * (bar + i)
            pcs = chord_pitches(style.key, chord)
            pad_voicing = voice(pcs, pad_voicing, *style.pad_range, 4 if len(pcs) > 3 else 3)
            final = section == "end" and i == len(chords) - 1
            play_pad(pad, pad_voicing, start, final, style, rng)
            if section != "end" or not final:
                play_bass(bass, pcs, style.key + chord[0], start, section, style, rng)
                if section in style.arp_sections:
                    play_arp(arp, pcs, start, style, rng)
                play_drums(drums, start, section, i, len(chords), style, rng)
            else:
                root = in_range([pcs[0]], *style.bass_range)[0]
                bass.add(start, 4.0, root, 84)
                drums.add(start, 0.5, 36, 70)
                drums.add(start, 2.0, 49, 42)
        if melody:
            play_melody(lead, melody, chords, 4.0 * bar, style, rng)
        bar += len(chords)
    final_start = 4.0 * (bar - 1)
    lead.add(final_start, 4.0, style.final_note, 80)
    return [lead, pad, arp, bass, drums], 4.0 * bar


def jitter(rng, amount=0.012):
    return rng.uniform(-amount, amount)


def play_pad(pad, voicing, start, final, style, rng):
    length = 4.0 if final else 4.02  # a hair of overlap: the pad never leaves a gap
    for k, p in enumerate(voicing):
        pad.add(start + 0.003 * k, length, p, style.pad_velocity + rng.randint(-3, 3))


def play_bass(bass, pcs, root_pc, start, section, style, rng):
    low, high = style.bass_range
    root = in_range([root_pc % 12], low, high)[0]
    fifth = root + 7 if root + 7 <= high else root - 5
    pattern = style.bass_pattern if section != "intro" else [(0.0, 3.5, 0)]
    for onset, length, which in pattern:
        pitch = {0: root, 5: fifth, 8: root + 12 if root + 12 <= high + 5 else root}[which]
        vel = style.bass_velocity + (6 if onset == 0 else 0) + rng.randint(-4, 4)
        bass.add(start + onset + jitter(rng, 0.006), length * 0.92, pitch, vel)


def play_arp(arp, pcs, start, style, rng):
    low, high = style.arp_range
    tones = in_range(pcs, low, high)
    order = style.arp_order
    step = style.arp_step
    n = int(round(4.0 / step))
    for k in range(n):
        p = tones[order[k % len(order)] % len(tones)]
        accent = 8 if (k * step + 1e-6) % 1.0 < 1e-3 else 0
        arp.add(start + k * step + jitter(rng, 0.006), step * 0.85, p,
                style.arp_velocity + accent + rng.randint(-4, 4))


def play_drums(drums, start, section, bar_in_section, bars, style, rng):
    pattern = style.drums.get(section)
    if not pattern:
        return
    fill = bar_in_section == bars - 1 and section != "intro"
    for onset, note, vel in pattern:
        if fill and onset >= 3.0:
            continue
        drums.add(start + onset + jitter(rng, 0.004), 0.25, note, vel + rng.randint(-6, 6))
    if fill:
        for k, note in enumerate(style.fill):
            drums.add(start + 3.0 + 0.25 * k, 0.25, note, 62 + 6 * k)


def play_melody(lead, plan, chords, start, style, rng):
    """A phrase per four bars: on strong beats a chord tone near the last note, between them
    steps along the scale. `plan` is (rhythm indexes per bar, seed, register shift): phrases
    that share a seed share their contour, so a tune comes back recognisably."""
    rhythms, seed, shift = plan
    low, high = style.lead_range[0] + shift, style.lead_range[1] + shift
    scale = [p for p in range(low - 2, high + 3) if (p - style.key) % 12 in MAJOR]
    phrase_rng = random.Random(seed)
    prev = style.lead_start + shift
    for b, chord in enumerate(chords):
        pcs = chord_pitches(style.key, chord)
        rhythm = style.rhythms[rhythms[b % len(rhythms)]]
        last_bar = b == len(chords) - 1
        for j, (onset, length) in enumerate(rhythm):
            strong = onset in (0.0, 2.0)
            roll = phrase_rng.random()
            if strong or (last_bar and j == len(rhythm) - 1):
                cands = sorted(in_range(pcs, low, high), key=lambda p: abs(p - prev))
                pitch = cands[0] if roll < 0.65 or len(cands) < 2 else cands[1]
            else:
                if roll < 0.12:
                    continue  # a breath
                idx = min(range(len(scale)), key=lambda k: abs(scale[k] - prev))
                move = phrase_rng.choice([-2, -1, -1, 1, 1, 2])
                idx = max(0, min(len(scale) - 1, idx + move))
                pitch = scale[idx]
                if pitch < low or pitch > high:
                    pitch = scale[max(0, min(len(scale) - 1, idx - 2 * move))]
            vel = style.lead_velocity + (10 if strong else 0) + rng.randint(-5, 5)
            lead.add(start + 4.0 * b + onset + jitter(rng), length * 0.9, pitch, vel)
            prev = pitch


# Rhythms of one bar: (onset, length) in beats.
BUSY = [
    [(0, 1), (1, 0.5), (1.5, 0.5), (2, 1.5), (3.5, 0.5)],
    [(0, 0.5), (0.5, 0.5), (1, 1), (2, 0.5), (2.5, 0.5), (3, 1)],
    [(0, 1.5), (1.5, 0.5), (2, 2)],
    [(0, 1), (1, 1), (2, 2)],
    [(0.5, 0.5), (1, 0.5), (1.5, 0.5), (2, 1), (3, 1)],
]
CALM = [
    [(0, 2), (2, 1), (3, 1)],
    [(0, 1.5), (1.5, 1.5), (3, 1)],
    [(0, 3), (3, 0.5), (3.5, 0.5)],
    [(0, 4)],
    [(0.5, 1), (1.5, 0.5), (2, 2)],
]


def _song(chords_a, chords_b, intro, end):
    return [("intro", intro), ("A", chords_a), ("B", chords_b), ("A2", chords_a), ("end", end)]


def styles():
    """The three tracks."""
    hat, kick, snare, stick, clap, shaker, tamb, openhat = 42, 36, 38, 37, 39, 70, 54, 46
    out = {}

    # C major, 112 bpm: marimba over a music box, bright and bouncy.
    i, v, vi, iv, iii = (0, "maj"), (7, "maj"), (9, "min"), (5, "maj"), (4, "min")
    out["bright_blocks"] = Style(
        seed=3, tempo=112, key=60,
        lead=12, pad=89, arp=10, bass=33,
        lead_volume=104, pad_volume=66, arp_volume=62, bass_volume=96, drum_volume=84,
        lead_range=(67, 86), lead_start=76, lead_velocity=88, final_note=72,
        pad_range=(52, 72), pad_velocity=52,
        arp_range=(72, 91), arp_order=[0, 2, 1, 3, 2, 4, 3, 1], arp_step=0.5, arp_velocity=48,
        arp_sections={"intro", "A", "B", "A2"},
        bass_range=(36, 52), bass_velocity=80,
        bass_pattern=[(0, 1.5, 0), (1.5, 0.5, 0), (2, 1, 5), (3, 0.5, 8), (3.5, 0.5, 5)],
        rhythms=BUSY,
        form=_song([i, v, vi, iv, i, v, vi, iv], [iv, v, iii, vi, iv, v, i, i],
                         [i, iv], [iv, v, i]),
        melodies={"A": ([0, 1, 0, 3], 101, 0), "B": ([4, 2, 4, 3], 202, 2),
                  "A2": ([0, 1, 0, 3], 101, 0)},
        drums={"A": [(0, kick, 78), (1, stick, 60), (2, kick, 70), (2.5, kick, 50),
                     (3, stick, 62)] + [(k * 0.5, hat, 42 + (8 if k % 2 == 0 else 0))
                                        for k in range(8)],
               "B": [(0, kick, 80), (1, clap, 58), (2, kick, 72), (2.5, kick, 54),
                     (3, clap, 60)] + [(k * 0.5 + 0.5, openhat if k == 7 else hat, 44)
                                       for k in range(0, 8, 2)] +
                    [(k * 0.25, shaker, 30) for k in range(16)],
               "A2": None},
        fill=[stick, stick, kick, clap],
    )
    out["bright_blocks"].drums["A2"] = out["bright_blocks"].drums["A"]

    # F major, 86 bpm: vibraphone over electric piano triplets and strings, lazy and warm.
    I7, vi7, ii7, V7 = (0, "maj7"), (9, "min7"), (2, "min7"), (7, "dom7")
    IV7, iii7 = (5, "maj7"), (4, "min7")
    out["lazy_orbit"] = Style(
        seed=5, tempo=86, key=65,
        lead=11, pad=49, arp=4, bass=35,
        lead_volume=100, pad_volume=64, arp_volume=70, bass_volume=98, drum_volume=80,
        lead_range=(69, 86), lead_start=77, lead_velocity=84, final_note=77,
        pad_range=(53, 72), pad_velocity=50,
        arp_range=(60, 79), arp_order=[0, 1, 2, 3, 1, 2], arp_step=2.0 / 3, arp_velocity=46,
        arp_sections={"intro", "A", "B", "A2"},
        bass_range=(38, 55), bass_velocity=82,
        bass_pattern=[(0, 1.5, 0), (1.5, 1, 5), (2.5, 0.5, 0), (3, 1, 8)],
        rhythms=CALM,
        form=_song([I7, vi7, ii7, V7, I7, vi7, ii7, V7],
                         [IV7, iii7, ii7, V7, IV7, iii7, ii7, V7], [I7, IV7], [ii7, V7, I7]),
        melodies={"A": ([0, 1, 4, 3], 303, 0), "B": ([2, 0, 1, 3], 404, 2),
                  "A2": ([0, 1, 4, 3], 303, 0)},
        drums={"A": [(0, kick, 72), (1, stick, 56), (2.5, kick, 58), (3, stick, 58)] +
                    [(k * 0.5, shaker, 30 + (8 if k % 2 else 0)) for k in range(8)],
               "B": [(0, kick, 74), (1, stick, 58), (1.75, kick, 48), (2.5, kick, 60),
                     (3, stick, 60)] + [(k * 0.5, hat, 36 + (6 if k % 2 else 0))
                                        for k in range(8)],
               "A2": None},
        fill=[stick, kick, stick, stick],
    )
    out["lazy_orbit"].drums["A2"] = out["lazy_orbit"].drums["A"]

    # G major, 124 bpm: kalimba over a picked guitar, a little parade.
    I, vi_, IV, V, iii_ = (0, "maj"), (9, "min"), (5, "maj"), (7, "maj"), (4, "min")
    out["pebble_parade"] = Style(
        seed=7, tempo=124, key=67,
        lead=108, pad=88, arp=24, bass=32,
        lead_volume=108, pad_volume=60, arp_volume=74, bass_volume=98, drum_volume=84,
        lead_range=(67, 88), lead_start=74, lead_velocity=92, final_note=79,
        pad_range=(50, 71), pad_velocity=48,
        arp_range=(55, 76), arp_order=[0, 2, 1, 3, 0, 2, 1, 3], arp_step=0.5, arp_velocity=56,
        arp_sections={"intro", "A", "B", "A2"},
        bass_range=(35, 52), bass_velocity=82,
        bass_pattern=[(0, 0.5, 0), (1, 0.5, 5), (1.5, 0.5, 0), (2, 0.5, 0), (3, 0.5, 5),
                      (3.5, 0.5, 8)],
        rhythms=BUSY,
        form=_song([I, vi_, IV, V, I, vi_, IV, V], [IV, V, iii_, vi_, IV, V, I, I],
                         [I, IV], [IV, V, I]),
        melodies={"A": ([1, 0, 4, 3], 505, 0), "B": ([0, 2, 0, 3], 606, 2),
                  "A2": ([1, 0, 4, 3], 505, 0)},
        drums={"A": [(0, kick, 80), (1, clap, 60), (2, kick, 74), (3, clap, 62)] +
                    [(k * 0.5, hat, 40 + (8 if k % 2 == 0 else 0)) for k in range(8)],
               "B": [(0, kick, 82), (1, clap, 62), (1.5, kick, 56), (2, kick, 74),
                     (3, clap, 64)] + [(k * 0.5 + 0.5, tamb, 40) for k in range(0, 8, 2)] +
                    [(k * 0.5, hat, 40) for k in range(8)],
               "A2": None},
        fill=[clap, clap, kick, clap],
    )
    out["pebble_parade"].drums["A2"] = out["pebble_parade"].drums["A"]
    return out
