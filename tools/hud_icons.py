#!/usr/bin/env python3
"""The interface's icons and the how-to's hand, drawn from signed distances (negative inside)
with anti-aliased edges, at twice their size on screen; written as RGBA PNGs with the standard
library only. The icons are white, so a button's caption colour tints them.

    tools/hud_icons.py              # writes assets/ui/icons/*.png and assets/ui/hand.png
"""

import math
import os

from switch_sprites import _coverage, _png

ICON = 128
HAND = 192


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def capsule(x, y, a, b, r):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) - r


def box(x, y, cx, cy, hw, hh, r=0.0):
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def triangle(x, y, p0, p1, p2):
    """Distance to a triangle, approximated by its three edges' half-planes (exact on the
    edges, which is all the anti-aliasing needs)."""
    d = -1e9
    pts = [p0, p1, p2]
    area = (p1[0] - p0[0]) * (p2[1] - p0[1]) - (p1[1] - p0[1]) * (p2[0] - p0[0])
    sign = 1.0 if area > 0 else -1.0
    for i in range(3):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % 3]
        ex, ey = bx - ax, by - ay
        length = math.hypot(ex, ey)
        # outward normal for a counter-clockwise triangle
        d = max(d, sign * ((x - ax) * ey - (y - ay) * ex) / length)
    return d


def ring_arc(x, y, cx, cy, r, half_width, start_deg, end_deg):
    """A stroke along a circle from start to end angle (degrees, counter-clockwise, y down)."""
    angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
    span = (end_deg - start_deg) % 360
    if (angle - start_deg) % 360 <= span:
        return abs(math.hypot(x - cx, y - cy) - r) - half_width
    ends = []
    for deg in (start_deg, end_deg):
        a = math.radians(deg)
        ends.append(circle(x, y, cx + r * math.cos(a), cy - r * math.sin(a), half_width))
    return min(ends)


def gear(x, y):
    c = ICON / 2
    angle = math.atan2(y - c, x - c)
    # eight rounded teeth around a disc, with a hole in the middle
    tooth = math.cos(8 * angle)
    outer = circle(x, y, c, c, 38 + 10 * max(0.0, min(1.0, tooth * 2.2 + 0.4)))
    return max(outer, -circle(x, y, c, c, 17))


def podium(x, y):
    bars = [box(x, y, 34, 84, 15, 26, 5), box(x, y, 64, 70, 15, 40, 5),
            box(x, y, 94, 92, 15, 18, 5)]
    star = circle(x, y, 64, 18, 9)
    return min(min(bars), star)


def swap(x, y):
    top = min(capsule(x, y, (22, 44), (88, 44), 7),
              triangle(x, y, (84, 26), (110, 44), (84, 62)))
    bottom = min(capsule(x, y, (40, 84), (106, 84), 7),
                 triangle(x, y, (44, 66), (18, 84), (44, 102)))
    return min(top, bottom)


def restart(x, y):
    arc = ring_arc(x, y, 64, 66, 36, 8, 120, 60)
    # the arrow head at the arc's open end, pointing along the turn
    head = triangle(x, y, (56, 14), (86, 34), (56, 50))
    return min(arc, head)


def no_ads(x, y):
    banner = box(x, y, 64, 64, 26, 17, 5)
    hole = box(x, y, 64, 64, 18, 9, 2)
    frame = max(banner, -hole)
    ring = abs(circle(x, y, 64, 64, 48)) - 7
    slash = capsule(x, y, (30, 30), (98, 98), 7)
    # the slash cuts a gap in the banner so the two read apart
    gap = capsule(x, y, (30, 30), (98, 98), 13)
    return min(ring, slash, max(frame, -gap))


def cross(x, y):
    return min(capsule(x, y, (36, 36), (92, 92), 10), capsule(x, y, (92, 36), (36, 92), 10))


ICONS = {"menu": gear, "ranks": podium, "mode": swap, "retry": restart, "no_ads": no_ads,
         "close": cross}


def write_icon(path, shape):
    def pixel(x, y):
        return (255, 255, 255, int(255 * _coverage(shape(x, y))))

    _png(path, ICON, ICON, pixel)


def hand(x, y):
    """A pointing hand seen from the back, index finger up, thumb to the left."""
    palm = box(x, y, 104, 132, 36, 34, 22)
    index = capsule(x, y, (84, 36), (84, 112), 15)
    fingers = min(capsule(x, y, (112, 92), (112, 120), 14),
                  capsule(x, y, (136, 100), (136, 124), 13))
    thumb = capsule(x, y, (46, 104), (72, 134), 14)
    cuff = box(x, y, 106, 176, 30, 12, 5)
    return min(palm, index, fingers, thumb, cuff)


def write_hand(path):
    skin = (255, 255, 255)
    line = (40, 44, 64)

    def pixel(x, y):
        d = hand(x, y)
        alpha = _coverage(d - 1)
        inner = _coverage(d + 7)  # a dark outline, 7 px wide, so the hand reads on any board
        r, g, b = [int(s * inner + l * (1 - inner)) for s, l in zip(skin, line)]
        return (r, g, b, int(255 * alpha))

    _png(path, HAND, HAND, pixel)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    ui_dir = os.path.join(here, "..", "assets", "ui")
    os.makedirs(os.path.join(ui_dir, "icons"), exist_ok=True)
    for name, shape in ICONS.items():
        write_icon(os.path.join(ui_dir, "icons", name + ".png"), shape)
    write_hand(os.path.join(ui_dir, "hand.png"))
