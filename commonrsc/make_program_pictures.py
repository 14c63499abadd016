#!/usr/bin/env python3
"""Draws the program's own pictures: the start-up splash (255), the
background textures (275 to 280) and the wave drawing's shared bitmaps (165,
235 to 240) of the common resource library, and the speed-bar glyphs of the
English resource library. Run it in this folder; the files are committed."""
import math
import os

from picture_formats import bmp_file

COMMON = "pictures"
GLYPHS = os.path.join("..", "englishrsc", "pictures")


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def splash(x, y):
    """A disc over a dark band, the program's colours. The about box writes
    its light grey lines at (15, 302) to (501, 352), on the band."""
    cx, cy, r = 258, 140, 110
    d = math.hypot(x - cx, y - cy)
    if d <= 18:
        return (240, 240, 240)
    if d <= r:
        shade = int(150 + 80 * (x - cx + r) / (2 * r))
        return (shade // 3, shade // 2, shade)
    if y >= 262:
        return (30, 40, 70)
    return (200, 210, 225)


def texture(seed):
    def at(x, y):
        v = 192 + ((x * 7 + y * 13 + seed * 5) % 9) - 4
        return (v, v, v)
    return at


def shared(seed):
    def at(x, y):
        return (40 * seed % 256, (x * 8) % 256, (y * 8) % 256)
    return at


def glyph(number):
    """A 16 x 16 glyph: a coloured tile with a white mark that differs by
    number, so that each command's button can be told apart."""
    colours = [(0, 0, 128), (0, 128, 0), (128, 0, 0), (0, 128, 128), (128, 0, 128), (128, 128, 0)]
    base = colours[number % len(colours)]

    def at(x, y):
        if x in (0, 15) or y in (0, 15):
            return (192, 192, 192)
        bits = number % 64
        cell = ((x - 2) // 4) + 3 * ((y - 2) // 4)
        if 2 <= x < 14 and 2 <= y < 14 and cell < 9 and (bits >> (cell % 6)) & 1:
            return (255, 255, 255)
        return base
    return at


write(COMMON, "splash255.bmp", bmp_file(516, 372, splash))
for i, number in enumerate((275, 276, 277, 279, 280)):
    write(COMMON, "texture%d.bmp" % number, bmp_file(32, 32, texture(i)))
for i, number in enumerate((165, 235, 236, 237, 239, 240)):
    write(COMMON, "shared%d.bmp" % number, bmp_file(16, 16, shared(i + 1)))
GLYPH_IDS = [22031, 23002, 23007, 23005, 246, 23006, 23004, 23000, 23003, 23008, 23009, 23010,
             23001, 128, 125] + list(range(72, 80)) + [106, 108, 111, 104, 105, 131, 139, 142,
                                                          102, 273, 112, 92, 93, 113, 90, 88, 91]
for number in GLYPH_IDS:
    write(GLYPHS, "glyph%d.bmp" % number, bmp_file(16, 16, glyph(number)))
