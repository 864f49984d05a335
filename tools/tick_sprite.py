#!/usr/bin/env python3
"""The admin panel's tick: a white check mark on a green disc, drawn at twice its size on
screen with anti-aliased edges from a signed distance; written as an RGBA PNG with the
standard library only.

    tools/tick_sprite.py            # writes assets/ui/tick.png
"""

import math
import os

from switch_sprites import _coverage, _png

SIZE = 192
GREEN = (52, 199, 89)
# The check's two strokes, in pixels of the image, and their half width.
STROKES = [((52, 100), (84, 132)), ((84, 132), (142, 66))]
HALF_WIDTH = 11


def _segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def write(path):
    c = SIZE / 2

    def pixel(x, y):
        disc = _coverage(math.hypot(x - c, y - c) - (c - 4))
        if disc <= 0:
            return (0, 0, 0, 0)
        mark = _coverage(min(_segment_distance(x, y, a, b) for a, b in STROKES) - HALF_WIDTH)
        r, g, b = [int(255 * mark + ch * (1 - mark)) for ch in GREEN]
        return (r, g, b, int(255 * disc))

    _png(path, SIZE, SIZE, pixel)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(here, "..", "assets", "ui", "tick.png"))
