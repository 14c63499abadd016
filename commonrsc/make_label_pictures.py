#!/usr/bin/env python3
"""Draws the label view's pictures: the tool cursors (926, 930, 934, 936,
938, 942), the unit tab icons (345 front, 346 back, 347 disc) and the Apply
glyph of the bitmap buttons (22207) of the common resource library; the
tool glyphs of the view's menu bar are drawn by button_pictures.py. Run it
in this folder; the files are committed."""
import os

from picture_formats import bmp_file, grid, icon_file, rimmed

COMMON = "pictures"
BLACK, WHITE, BLUE, RED, GREY = 0, 15, 12, 9, 7
FACE = (192, 192, 192)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def crosshair(x, y):
    """The arm of every drawing cursor: the hot spot at (7, 7)."""
    return (x == 7 and 1 <= y <= 13) or (y == 7 and 1 <= x <= 13)


def with_badge(badge):
    """A crosshair at the top left and the tool's badge below right of it,
    black with a white rim, the rest transparent."""
    return rimmed(lambda x, y: crosshair(x, y) or badge(x, y))


def ring(cx, cy, r, width=1.2):
    return lambda x, y: abs(((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - r) <= width / 2 + 0.3


def box(left, top, right, bottom):
    return lambda x, y: (x in (left, right) and top <= y <= bottom) or \
        (y in (top, bottom) and left <= x <= right)


def letter_t(x, y):
    return (y == 16 and 15 <= x <= 23) or (x == 19 and 16 <= y <= 26)


def lens(x, y):
    return ring(20, 20, 5)(x, y) or (25 <= x <= 29 and x - y == 0)


def picture_badge(x, y):
    mountain = 18 <= y <= 26 and abs(x - 20) <= y - 18
    return box(14, 14, 28, 26)(x, y) or mountain


def list_badge(x, y):
    return 15 <= x <= 28 and y in (16, 19, 22, 25) and (x < 18 or x > 19)


CURSORS = {
    926: picture_badge,                               # image
    930: ring(21, 21, 6),                             # circle
    934: lambda x, y: box(14, 14, 28, 28)(x, y) or letter_t(x, y),  # text box
    936: lambda x, y: 14 <= x <= 28 and x == y,        # line
    938: lens,                                         # zoom
    942: list_badge,                                   # track list
}
for number, badge in CURSORS.items():
    write(COMMON, "cursor%d.cur" % number, icon_file(2, grid(with_badge(badge)), (7, 7)))


# The tab icons, 16 x 16: the case front (a square booklet), the case back
# (a wider card with its two spines) and the disc (a ring with its hole).
def front_icon(x, y):
    if 2 <= x <= 13 and 2 <= y <= 13:
        return BLACK if x in (2, 13) or y in (2, 13) else BLUE
    return None


def back_icon(x, y):
    if 1 <= x <= 14 and 3 <= y <= 12:
        return BLACK if x in (1, 3, 12, 14) or y in (3, 12) else WHITE
    return None


def disc_icon(x, y):
    d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
    if d <= 7:
        return BLACK if d > 6 or d < 2.5 else (GREY if d < 3.5 else WHITE)
    return None


for number, icon in ((345, front_icon), (346, back_icon), (347, disc_icon)):
    write(COMMON, "tab%d.ico" % number, icon_file(1, grid(icon, 16)))


# Apply: a green tick with a small arrow into the label.
def apply_glyph(x, y):
    tick = (2 <= x <= 6 and y - x in (3, 4)) or (6 <= x <= 13 and x + y in (15, 16))
    return (0, 128, 0) if tick else FACE


write(COMMON, "apply22207.bmp", bmp_file(16, 16, apply_glyph))
