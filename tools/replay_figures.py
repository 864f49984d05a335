#!/usr/bin/env python3
"""Bot games at several seeds and frame rates, each played again by the verifier.

For every game: the replay must verify with the bot's own score; the same replay with one drag
move a float step aside, and with one frame a float step longer, must fail or score otherwise.
Prints one line per game and the figures: replay bytes per minute of play and verifier CPU
seconds per minute of play.

    tools/replay_figures.py build/src/cube-toss [--games 50] [--throws 120]
"""

import argparse
import json
import os
import resource
import struct
import subprocess
import sys
import tempfile

# The replay format (src/app/replay_format.h), enough to edit one record and write it again.
FRAME, REPEAT, TIMESCALE, POINTER, CLICK, CHOOSE, KEY, TEXT, APP, ADS, REMOTE, RESIZE = (
    0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18)
CHECK, GAMEOVER, END = 0x20, 0x30, 0x7E


def varint(data, at):
    v, shift = 0, 0
    while True:
        b = data[at]
        at += 1
        v |= (b & 0x7F) << shift
        if not b & 0x80:
            return v, at
        shift += 7


def put_varint(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def fnv1a(data):
    h = 14695981039346656037
    for b in data:
        h ^= b
        h = (h * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def records(data):
    """(start, end, tag) of every record up to and including the end record."""
    header = struct.unpack_from("<I", data, 6)[0]
    at = 10 + header
    out = []
    while at < len(data):
        start, tag = at, data[at]
        at += 1
        if tag in (FRAME, TIMESCALE):
            at += 4
        elif tag == REPEAT:
            _, at = varint(data, at)
        elif tag == POINTER:
            at += 9
        elif tag in (CLICK, CHOOSE):
            n, at = varint(data, at)
            for _ in range(n):
                _, at = varint(data, at)
            if tag == CHOOSE:
                _, at = varint(data, at)
        elif tag in (KEY, APP):
            at += 1
        elif tag in (TEXT, REMOTE):
            n, at = varint(data, at)
            at += n
        elif tag == ADS:
            at += 2
            _, at = varint(data, at)
        elif tag == RESIZE:
            _, at = varint(data, at)
            _, at = varint(data, at)
        elif tag == CHECK:
            at += 8
        elif tag == GAMEOVER:
            _, at = varint(data, at)
            _, at = varint(data, at)
        elif tag == END:
            out.append((start, len(data), tag))
            return out
        else:
            raise ValueError("unknown record %d" % tag)
        out.append((start, at, tag))
    return out


def refinish(body_and_end):
    """The bytes with the end record's hash made to fit them again."""
    data = bytearray(body_and_end)
    data[-8:] = struct.pack("<Q", fnv1a(bytes(data[:-8])))
    return bytes(data)


def next_float(f):
    bits = struct.unpack("<I", struct.pack("<f", f))[0]
    return struct.unpack("<f", struct.pack("<I", bits + 1))[0]


def move_one_step(data, pixel=False):
    """The last drag move before the fifth release, one float step (or pixel) to the right."""
    recs = records(data)
    releases, last_move = 0, None
    for start, _, tag in recs:
        if tag == POINTER and data[start + 1] == 1:
            last_move = start
        if tag == POINTER and data[start + 1] == 2:
            releases += 1
            if releases == 5 and last_move is not None:
                out = bytearray(data)
                x = struct.unpack_from("<f", data, last_move + 2)[0]
                struct.pack_into("<f", out, last_move + 2, x + 1.0 if pixel else next_float(x))
                return refinish(out)
    return None


def frame_one_step(data):
    """One frame half way through a float step longer (a run of equal frames split round it)."""
    recs = records(data)
    last_length = None
    for i, (start, end, tag) in enumerate(recs):
        if tag == FRAME:
            last_length = struct.unpack_from("<f", data, start + 1)[0]
        if tag == REPEAT and i > len(recs) // 2 and last_length is not None:
            n, _ = varint(data, start + 1)
            if n < 3:
                continue
            longer = bytes([FRAME]) + struct.pack("<f", next_float(last_length))
            same = bytes([FRAME]) + struct.pack("<f", last_length)
            run = bytes([REPEAT]) + put_varint(1)
            rest = bytes([REPEAT]) + put_varint(n - 2)
            return refinish(data[:start] + run + longer + same + rest + data[end:])
    return None


def run(binary, args):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    p = subprocess.run([binary] + args, capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return p.returncode, p.stdout, cpu


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--games", type=int, default=50)
    ap.add_argument("--throws", type=int, default=120)
    a = ap.parse_args()
    rates = [30, 60, 75, 120, 144]
    verified = detected = tampered = rounded = 0
    total_bytes = total_minutes = total_cpu = 0.0
    with tempfile.TemporaryDirectory() as tmp:
        for g in range(a.games):
            seed, fps = g // len(rates) + 1, rates[g % len(rates)]
            data_dir = os.path.join(tmp, "g%d" % g)
            code, out, _ = run(a.binary, ["--autoplay", str(a.throws), "--fps", str(fps),
                                          "--seed", str(seed), "--data-dir", data_dir])
            summary = json.loads(out)
            path = os.path.join(data_dir, "replays", "current.ctr")
            code, out, cpu = run(a.binary, ["--headless", "--verify", path])
            v = json.loads(out)
            ok = code == 0 and v["ok"] and v["score"] == summary["score"]
            verified += ok
            size = os.path.getsize(path)
            minutes = v["seconds"] / 60.0
            total_bytes += size
            total_minutes += minutes
            total_cpu += cpu
            results = []
            with open(path, "rb") as f:
                original = f.read()
            for name, edit in (("move", move_one_step),
                               ("pixel", lambda d: move_one_step(d, pixel=True)),
                               ("frame", frame_one_step)):
                changed = edit(original)
                if changed is None:
                    results.append(name + ":none")
                    continue
                tampered += 1
                edited = os.path.join(data_dir, name + ".ctr")
                with open(edited, "wb") as f:
                    f.write(changed)
                c, o, _ = run(a.binary, ["--headless", "--verify", edited])
                e = json.loads(o)
                caught = c != 0 and (not e["consistent"] or e["score"] != v["score"])
                detected += caught
                # an edit the game rounds away leaves the very same game: nothing to catch
                same = c == 0 and e["checksum"] == v["checksum"] and e["score"] == v["score"]
                rounded += same
                results.append("%s:%s" % (name, "caught" if caught else
                                          "same-game" if same else "MISSED"))
            print("game %2d seed %2d %3d fps: score %4d, %5.1f min, %6d bytes, verified %s in "
                  "%.2f s CPU; %s" % (g + 1, seed, fps, v["score"], minutes, size,
                                      "yes" if ok else "NO", cpu, " ".join(results)))
    print("verified %d of %d games; %d of %d one-step edits caught, %d rounded away to the "
          "very same game" % (verified, a.games, detected, tampered, rounded))
    print("replay size: %.0f bytes per minute of play; verification: %.3f CPU seconds per "
          "minute of play (%.1f minutes played)" %
          (total_bytes / total_minutes, total_cpu / total_minutes, total_minutes))
    return 0 if verified == a.games and detected + rounded == tampered else 1


if __name__ == "__main__":
    sys.exit(main())
