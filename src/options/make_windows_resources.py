#!/usr/bin/env python3
"""Makes the Windows resources' pictures from the ones the Qt dialog uses.

  make_windows_resources.py XPM PNG OUT_DIR

writes into OUT_DIR:

  weather.bmp   the dialog's weather picture (from weather.xpm): 50 x 40,
                4 bits per pixel, with the 16-colour VGA palette in the
                order of the Windows system palette
  kestrin.ico   the program icon (from kestrin.png, 64 x 64): 64 x 64 and
                32 x 32 images, 32 bits per pixel

The build runs it; Python 3 standard library only, and the output is the
same on every run.
"""

import struct
import sys
import zlib
from pathlib import Path

# The 16 colours of a 4-bit Windows bitmap, in palette order.
VGA_PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]


def read_xpm(path):
    """Rows of (r, g, b) from an XPM with one character per pixel and
    "#RRGGBB" colours, as make_weather_picture.py writes them."""
    strings = []
    for line in path.read_text().splitlines():
        line = line.strip()
        if line.startswith('"'):
            strings.append(line[1:line.rindex('"')])
    width, height, ncolours, cpp = (int(v) for v in strings[0].split()[:4])
    if cpp != 1:
        raise SystemExit(f"{path}: {cpp} characters per pixel, expected 1")
    colours = {}
    for entry in strings[1:1 + ncolours]:
        key, kind, value = entry[0], entry[2:].split()[0], entry[2:].split()[1]
        if kind != "c" or not value.startswith("#") or len(value) != 7:
            raise SystemExit(f"{path}: colour {entry!r} is not c #RRGGBB")
        colours[key] = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
    rows = strings[1 + ncolours:1 + ncolours + height]
    if len(rows) != height or any(len(r) != width for r in rows):
        raise SystemExit(f"{path}: pixel rows do not match {width} x {height}")
    return [[colours[c] for c in row] for row in rows]


def write_bmp4(path, pixels):
    """A bottom-up 4-bit BMP with the VGA palette; every colour must be one
    of its 16."""
    height, width = len(pixels), len(pixels[0])
    stride = ((width + 1) // 2 + 3) // 4 * 4
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray(stride)
        for x, rgb in enumerate(row):
            if rgb not in VGA_PALETTE:
                raise SystemExit(f"colour {rgb} is not one of the 16")
            index = VGA_PALETTE.index(rgb)
            line[x // 2] |= index << 4 if x % 2 == 0 else index
        data += line
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in VGA_PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 2835, 2835, 16, 16)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    path.write_bytes(header + info + palette + bytes(data))


def read_png(path):
    """Rows of (r, g, b, a) from an 8-bit RGB or RGBA PNG without
    interlacing."""
    blob = path.read_bytes()
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(blob):
        length, kind = struct.unpack(">I4s", blob[pos:pos + 8])
        body = blob[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        raise SystemExit(f"{path}: only 8-bit RGB or RGBA PNGs without interlacing")
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) +
                     ((line[x * channels + 3],) if channels == 4 else (255,))
                     for x in range(width)])
        previous = line
    return rows


def halve(pixels):
    """Every other pixel of every other row."""
    return [row[::2] for row in pixels[::2]]


def icon_image(pixels):
    """One icon image: a BITMAPINFOHEADER of twice the height, the colours
    bottom-up as BGRA, and the 1-bit mask (set where fully transparent)."""
    height, width = len(pixels), len(pixels[0])
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for r, g, b, a in row)
    mask_stride = (width + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(pixels):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                       len(colour) + len(mask), 0, 0, 0, 0)
    return info + colour + bytes(mask)


def write_ico(path, images):
    directory, blobs = b"", b""
    offset = 6 + 16 * len(images)
    for pixels in images:
        blob = icon_image(pixels)
        size = len(pixels[0])
        directory += struct.pack("<BBBBHHII", size % 256, len(pixels) % 256, 0, 0, 1, 32,
                                 len(blob), offset + len(blobs))
        blobs += blob
    path.write_bytes(struct.pack("<HHH", 0, 1, len(images)) + directory + blobs)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    xpm, png, out = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    out.mkdir(parents=True, exist_ok=True)
    write_bmp4(out / "weather.bmp", read_xpm(xpm))
    icon = read_png(png)
    write_ico(out / "kestrin.ico", [icon, halve(icon)])
