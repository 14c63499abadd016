#!/usr/bin/env python3
"""Draws the program's own pictures: the start-up splash (255), the
background textures (275 to 280), the wave drawing's shared bitmaps (165,
235 to 240), the preference pages' folder and information icons (16000,
16001) and the tab images of the preferences dialog (4) and of the WMA
options (171) of the common resource library. The speed-bar glyphs of the
English resource library are drawn by button_pictures.py. Run it in this
folder; the files are committed."""
import math
import os

from picture_formats import bmp_file, grid, icon_file

COMMON = "pictures"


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


# Tab images: 16 x 16 each, side by side; the top left pixel's colour is the
# image list's mask, so every image keeps a magenta corner.
MASK = (255, 0, 255)
INK, PAPER, NAVY, TEAL, GOLD = (0, 0, 0), (255, 255, 255), (0, 0, 128), (0, 128, 128), (224, 160, 0)


def general_tab(x, y):
    """A small window with a tick on its client area: the general settings."""
    if not (1 <= x <= 14 and 2 <= y <= 13):
        return MASK
    if x in (1, 14) or y in (2, 13):
        return INK
    if y <= 4:
        return NAVY
    tick = (y == x + 3 and 4 <= x <= 6) or (y == 15 - x and 6 <= x <= 11)
    return TEAL if tick else PAPER


def encoding_tab(x, y):
    """A sound wave over a bar of rising steps: the encoding type."""
    if x in (0, 15) or y in (0, 15):
        return MASK

    def wave(at):
        return 6 + round(4 * math.sin((at - 1) * math.pi / 4))
    low, high = sorted((wave(x), wave(x - 1) if x > 1 else wave(x)))
    if low <= y <= high:
        return NAVY
    if 12 <= y <= 14 and 1 <= x <= 14 and y >= 14 - (x - 1) // 5:
        return GOLD
    return MASK


def attributes_tab(x, y):
    """A page of text lines with a tag: the title, author and description."""
    if not (2 <= x <= 13 and 1 <= y <= 14):
        return MASK
    if x in (2, 13) or y in (1, 14):
        return INK
    if y in (4, 7, 10) and 4 <= x <= 11 - (y == 10) * 3:
        return NAVY
    if 10 <= x <= 12 and 11 <= y <= 13:
        return GOLD
    return PAPER


def strip(*images):
    return lambda x, y: images[x // 16](x % 16, y)


# Icons on the standard palette: black 0, olive 3, grey 7, yellow 11, blue 12,
# white 15; None stays transparent.
def folder(x, y):
    """A yellow folder with a darker tab, outlined in black, in the middle of
    the icon: the small buttons that show it centre it and cut its edges."""
    if 7 <= x <= 15 and 9 <= y <= 10:
        return 0 if y == 9 or x in (7, 15) else 3
    if 6 <= x <= 25 and 11 <= y <= 23:
        if x in (6, 25) or y in (11, 23):
            return 0
        return 11 if y > 13 else 3
    if 7 <= x <= 26 and y == 24:
        return 7
    return None


def information(x, y):
    """A blue disc with a white letter i, in the middle of the icon."""
    d = math.hypot(x - 15.5, y - 15.5)
    if d > 10.5:
        return None
    if d > 9.4:
        return 0
    if 15 <= x <= 16 and (9 <= y <= 10 or 13 <= y <= 21):
        return 15
    return 12


write(COMMON, "tab4.bmp", bmp_file(16, 16, general_tab))
write(COMMON, "tabs171.bmp", bmp_file(32, 16, strip(encoding_tab, attributes_tab)))
write(COMMON, "icon16000.ico", icon_file(1, grid(folder)))
write(COMMON, "icon16001.ico", icon_file(1, grid(information)))
write(COMMON, "splash255.bmp", bmp_file(516, 372, splash))
for i, number in enumerate((275, 276, 277, 279, 280)):
    write(COMMON, "texture%d.bmp" % number, bmp_file(32, 32, texture(i)))
for i, number in enumerate((165, 235, 236, 237, 239, 240)):
    write(COMMON, "shared%d.bmp" % number, bmp_file(16, 16, shared(i + 1)))
