#!/usr/bin/env python3
"""Draws the game's icon: a car seen from above, sliding round a bend, its skid marks behind it,
on a dark slate tile. Writes hicolor/SIZExSIZE/apps/NAME.png for each size asked for, with no
library beyond Python's own. Usage: make_icon.py OUTDIR NAME SIZE..."""
import math
import os
import struct
import sys
import zlib

SLATE_TOP = (0x2a, 0x34, 0x48)
SLATE_BOTTOM = (0x14, 0x1a, 0x25)
ORANGE = (0xf3, 0x9a, 0x1e)
ORANGE_DARK = (0xb8, 0x6a, 0x08)
GLASS = (0x1b, 0x22, 0x30)
SKID = (0x0b, 0x0e, 0x14)
WHITE = (0xf2, 0xf2, 0xf2)


def rounded_box(px, py, cx, cy, hw, hh, r):
    """Signed distance to a rounded rectangle centred at (cx, cy)."""
    qx = abs(px - cx) - hw + r
    qy = abs(py - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def rotate(px, py, cx, cy, angle):
    c, s = math.cos(angle), math.sin(angle)
    dx, dy = px - cx, py - cy
    return cx + c * dx + s * dy, cy - s * dx + c * dy


def arc(px, py, cx, cy, radius, width, start, end):
    """Distance to a ring segment between two angles (radians, y down)."""
    a = math.atan2(py - cy, px - cx)
    if start <= a <= end:
        return abs(math.hypot(px - cx, py - cy) - radius) - width
    return 1e9


def sample(x, y):
    """Colour and coverage of the icon at (x, y) in 0..1 units; None outside the tile."""
    if rounded_box(x, y, 0.5, 0.5, 0.46, 0.46, 0.1) > 0:
        return None
    t = y
    colour = tuple(SLATE_TOP[i] * (1 - t) + SLATE_BOTTOM[i] * t for i in range(3))
    # The bend's white edge line and the two skid marks round it.
    if arc(x, y, 0.5, 1.05, 0.62, 0.012, -2.6, -0.55) < 0:
        colour = WHITE
    for offset in (-0.055, 0.055):
        if arc(x, y, 0.5, 1.05, 0.42 + offset, 0.022, -2.75, -1.45) < 0:
            colour = SKID
    # The car, turned into the slide.
    cx, cy = rotate(x, y, 0.66, 0.5, -0.75)
    body = rounded_box(cx, cy, 0.66, 0.5, 0.19, 0.11, 0.06)
    if body < 0:
        colour = ORANGE_DARK if body > -0.018 else ORANGE
        if rounded_box(cx, cy, 0.71, 0.5, 0.05, 0.08, 0.025) < 0:
            colour = GLASS  # the windscreen
        if rounded_box(cx, cy, 0.55, 0.5, 0.03, 0.075, 0.02) < 0:
            colour = GLASS  # the rear window
    return colour


def draw(size, samples=3):
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sj in range(samples):
                for si in range(samples):
                    c = sample((i + (si + 0.5) / samples) / size, (j + (sj + 0.5) / samples) / size)
                    if c is not None:
                        hits += 1
                        for k in range(3):
                            acc[k] += c[k]
            n = samples * samples
            if hits:
                row += bytes(int(round(acc[k] / hits)) for k in range(3))
            else:
                row += b"\0\0\0"
            row.append(int(round(255 * hits / n)))
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__ + "\n")
        return 2
    out, name, sizes = argv[1], argv[2], [int(s) for s in argv[3:]]
    for size in sizes:
        folder = os.path.join(out, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(png(size, draw(size)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
