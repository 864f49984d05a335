#!/usr/bin/env python3
"""The drop-down box's arrow: a white chevron pointing down, drawn at twice its size on screen
with anti-aliased edges from a signed distance; written as an RGBA PNG with the standard
library only.

    tools/arrow_sprite.py           # writes assets/ui/arrow_down.png
"""

import os

from switch_sprites import _coverage, _png
from tick_sprite import _segment_distance

SIZE = 96
# The chevron's two strokes, in pixels of the image, and their half width.
STROKES = [((22, 36), (48, 62)), ((48, 62), (74, 36))]
HALF_WIDTH = 7


def write(path):
    def pixel(x, y):
        mark = _coverage(min(_segment_distance(x, y, a, b) for a, b in STROKES) - HALF_WIDTH)
        return (255, 255, 255, int(255 * mark))

    _png(path, SIZE, SIZE, pixel)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(here, "..", "assets", "ui", "arrow_down.png"))
