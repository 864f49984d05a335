"""The sliding switch's sprites: the pill for on and for off, and the round knob. Drawn at
twice their size on screen with anti-aliased edges from a signed distance; written as RGBA
PNG with the standard library only."""

import math
import struct
import zlib


def _png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows += bytes(pixel(x + 0.5, y + 0.5))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def _coverage(distance):
    """How much of a pixel lies inside a shape whose edge is `distance` pixels away."""
    return max(0.0, min(1.0, 0.5 - distance))


def _pill_distance(x, y, w, h, inset):
    r = h / 2 - inset
    cx = min(max(x, h / 2), w - h / 2)
    return math.hypot(x - cx, y - h / 2) - r


def _pill(path, colour, rim):
    w, h = 320, 168

    def pixel(x, y):
        outer = _coverage(_pill_distance(x, y, w, h, 2))
        inner = _coverage(_pill_distance(x, y, w, h, 8))
        # a lighter rim around the fill reads well on the dark card
        r, g, b = [int(c * inner + rc * (1 - inner)) for c, rc in zip(colour, rim)]
        return (r, g, b, int(255 * outer))

    _png(path, w, h, pixel)


def _knob(path):
    size = 144
    c = size / 2

    def pixel(x, y):
        d = math.hypot(x - c, y - c)
        body = _coverage(d - (c - 10))
        shadow = max(0.0, min(1.0, (c - 2 - d) / 10)) * 0.35  # a soft dark halo under the knob
        a = body + shadow * (1 - body)
        if a <= 0:
            return (0, 0, 0, 0)
        shade = 255 - int(18 * max(0.0, (y - c) / c))  # a touch darker at the bottom
        v = int(shade * body / a) if a else 0
        return (v, v, v, int(255 * a))

    _png(path, size, size, pixel)


def write_all(folder):
    _pill(folder + "/toggle_on.png", (52, 199, 89), (120, 230, 150))
    _pill(folder + "/toggle_off.png", (84, 90, 112), (130, 136, 158))
    _knob(folder + "/toggle_knob.png")
    return ["toggle_on.png", "toggle_off.png", "toggle_knob.png"]
