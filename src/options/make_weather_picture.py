#!/usr/bin/env python3
"""Draws the options dialog's weather picture and the program icon.

A yellow sun, a white and a grey cloud and rain drops on a blue ground, in the
16 colours of the classic VGA palette. Writes, beside this script:

  weather.xpm   50 x 40, the picture in the dialog
  kestrin.png   64 x 64, the desktop icon (the same scene, square)

Python 3 standard library only; the output is the same on every run.
Run it again after a change and commit the files it writes.
"""

import math
import struct
import zlib
from pathlib import Path

# The 16-colour VGA palette; the picture uses only these.
PALETTE = {
    "black": (0x00, 0x00, 0x00), "maroon": (0x80, 0x00, 0x00),
    "green": (0x00, 0x80, 0x00), "olive": (0x80, 0x80, 0x00),
    "navy": (0x00, 0x00, 0x80), "purple": (0x80, 0x00, 0x80),
    "teal": (0x00, 0x80, 0x80), "silver": (0xC0, 0xC0, 0xC0),
    "grey": (0x80, 0x80, 0x80), "red": (0xFF, 0x00, 0x00),
    "lime": (0x00, 0xFF, 0x00), "yellow": (0xFF, 0xFF, 0x00),
    "blue": (0x00, 0x00, 0xFF), "fuchsia": (0xFF, 0x00, 0xFF),
    "aqua": (0x00, 0xFF, 0xFF), "white": (0xFF, 0xFF, 0xFF),
}


def draw(width, height):
    """The scene as rows of palette names; shapes are placed in fractions of
    the picture so that both sizes show the same scene."""
    px = [["blue"] * width for _ in range(height)]
    s = min(width, height)

    def ellipse(cx, cy, rx, ry, colour):
        for y in range(height):
            for x in range(width):
                dx = (x + 0.5 - cx * width) / (rx * s)
                dy = (y + 0.5 - cy * height) / (ry * s)
                if dx * dx + dy * dy <= 1.0:
                    px[y][x] = colour

    # Sun at the upper left, with short rays.
    sun_x, sun_y, sun_r = 0.27, 0.30, 0.19
    for k in range(8):
        a = k * math.pi / 4
        for t in range(int(sun_r * s) + 1, int(sun_r * s * 1.5) + 1):
            x = int(sun_x * width + math.cos(a) * t)
            y = int(sun_y * height + math.sin(a) * t)
            if 0 <= x < width and 0 <= y < height:
                px[y][x] = "yellow"
    ellipse(sun_x, sun_y, sun_r, sun_r, "yellow")
    # A grey rain cloud behind a white one.
    for cx, cy, rx, ry in ((0.62, 0.42, 0.20, 0.14), (0.78, 0.44, 0.17, 0.13),
                           (0.70, 0.34, 0.16, 0.14)):
        ellipse(cx, cy, rx, ry, "grey")
    for cx, cy, rx, ry in ((0.42, 0.55, 0.17, 0.12), (0.58, 0.56, 0.18, 0.12),
                           (0.50, 0.47, 0.14, 0.13)):
        ellipse(cx, cy, rx, ry, "white")
    # Rain drops below the clouds: short slanted strokes.
    for fx, fy in ((0.36, 0.74), (0.50, 0.78), (0.64, 0.72), (0.78, 0.66),
                   (0.43, 0.90), (0.57, 0.92), (0.71, 0.86), (0.86, 0.80)):
        for t in range(max(2, s // 16)):
            x = int(fx * width) - t // 2
            y = int(fy * height) + t
            if 0 <= x < width and 0 <= y < height:
                px[y][x] = "aqua"
    return px


def write_xpm(path, px):
    used = sorted({c for row in px for c in row})
    keys = {name: chr(ord("a") + i) for i, name in enumerate(used)}
    lines = ["/* XPM */", "static const char* const weather_xpm[] = {",
             f'"{len(px[0])} {len(px)} {len(used)} 1",']
    for name in used:
        lines.append('"%s c #%02X%02X%02X",' % ((keys[name],) + PALETTE[name]))
    for i, row in enumerate(px):
        end = "," if i + 1 < len(px) else ""
        lines.append('"' + "".join(keys[c] for c in row) + '"' + end)
    lines.append("};")
    path.write_text("\n".join(lines) + "\n")


def write_png(path, px):
    raw = b"".join(b"\x00" + bytes(v for c in row for v in PALETTE[c]) for row in px)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", len(px[0]), len(px), 8, 2, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                     chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    here = Path(__file__).resolve().parent
    write_xpm(here / "weather.xpm", draw(50, 40))
    write_png(here / "kestrin.png", draw(64, 64))
