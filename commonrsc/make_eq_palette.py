#!/usr/bin/env python3
"""Draws the EQ graph's palette bitmap 23011: an 8-bit 16 x 16 picture whose
colour table holds the spectral scale at the indices that GetSpectralColor
answers on screens of 256 colours or fewer (index 71 v / 1000 + 10 for v
0..1000, the colour of the hue wheel at v), grey elsewhere; each pixel
shows its own index. Run it in this folder; the file is committed."""
import os
import struct


def spectral_part(v, offset):
    t = (v // 2 + offset) % 600
    if t <= 100:
        return 255
    if t <= 200:
        return 255 - ((t - 100) * (t - 100) * 255) // 10000
    if t <= 400:
        return 0
    if t <= 500:
        return ((t - 400) * 255) // 100
    return 255


def table():
    colours = [(i, i, i) for i in range(256)]
    for index in range(10, 82):
        v = (index - 10) * 1000 // 71
        colours[index] = (spectral_part(v, 0), spectral_part(v, 400), spectral_part(v, 200))
    return colours


def bmp(width, height, colours, pixels):
    rows = b"".join(bytes(pixels[y * width:(y + 1) * width]) for y in reversed(range(height)))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835,
                         256, 256)
    offset = 14 + len(header) + len(palette)
    return struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset) + header + palette + rows


if __name__ == "__main__":
    with open(os.path.join("pictures", "palette23011.bmp"), "wb") as f:
        f.write(bmp(16, 16, table(), list(range(256))))
