#!/usr/bin/env python3
"""Draws the pictures of the common resource library (picture_formats.py
writes the files). Run it in this folder; the files in pictures/ are
committed beside it."""
import os

from picture_formats import SIZE, bmp_file, grid, icon_file

OUT = "pictures"
BLACK, WHITE, BLUE, RED, GREEN, GREY, DARK = 0, 15, 12, 9, 10, 7, 8


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def outlined(inside, colour):
    """A shape in `colour` with a one-pixel white rim, the rest transparent."""
    def at(x, y):
        if inside(x, y):
            return colour
        for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)):
            if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE and inside(x + dx, y + dy):
                return WHITE
        return None
    return at


# Shapes of the cursors, each inside the 32 x 32 cell around the hot spot
# (16, 16).
def arrow(direction):
    def inside(x, y):
        # An arrow pointing up, turned for the other directions.
        u, v = {"up": (x, y), "down": (x, 31 - y), "left": (y, x), "right": (y, 31 - x)}[direction]
        head = 4 <= v <= 14 and abs(u - 16) <= v - 4
        shaft = 14 < v <= 27 and 13 <= u <= 19
        return head or shaft
    return inside


def crosshair(x, y):
    return (x == 16 or y == 16) and 4 <= x <= 28 and 4 <= y <= 28


def plus(x, y):
    return (13 <= x <= 19 and 5 <= y <= 27) or (13 <= y <= 19 and 5 <= x <= 27)


def cross(x, y):
    return 5 <= x <= 27 and 5 <= y <= 27 and (abs(x - y) <= 2 or abs(x + y - 32) <= 2)


def grip(x, y):
    return 8 <= x <= 24 and 8 <= y <= 24 and (x % 4 < 2) == (y % 4 < 2)


def no_entry(x, y):
    d = (x - 16) ** 2 + (y - 16) ** 2
    return 64 <= d <= 121 or (abs(x - y) <= 1 and d < 64)


def menu_lines(x, y):
    return 8 <= x <= 24 and y in (9, 10, 15, 16, 21, 22)


def target(x, y):
    d = (x - 16) ** 2 + (y - 16) ** 2
    return d <= 9 or 49 <= d <= 81


def hand(x, y):
    return (10 <= x <= 22 and 14 <= y <= 26) or (x in (10, 11, 14, 15, 18, 19, 22) and 6 <= y < 14)


# Cursor numbers: an odd number is the monochrome cursor, the next even one its
# colour variant; 17000 and 17037 have no variant.
PAIRS = {
    17001: hand, 17003: plus, 17005: cross, 17007: no_entry, 17009: menu_lines,
    17011: arrow("up"), 17013: arrow("down"), 17015: arrow("left"), 17017: arrow("right"),
}
COLOURS = {17001: BLUE, 17003: GREEN, 17005: RED, 17007: RED, 17009: BLUE,
           17011: BLUE, 17013: BLUE, 17015: BLUE, 17017: BLUE}

os.makedirs(OUT, exist_ok=True)
write("cursor17000.cur", icon_file(2, grid(outlined(crosshair, BLACK)), (16, 16)))
write("cursor17037.cur", icon_file(2, grid(outlined(target, BLACK)), (16, 16)))
for number, shape in PAIRS.items():
    write("cursor%d.cur" % number, icon_file(2, grid(outlined(shape, BLACK)), (16, 16)))
    write("cursor%d.cur" % (number + 1),
          icon_file(2, grid(outlined(shape, COLOURS[number])), (16, 16)))
# 17018's pair: 17017 is the right arrow, 17018 its colour variant (written above).

# Thumb icons of the scroller bars: grab, drag, menu.
for number, shape, colour in ((16019, hand, BLUE), (16021, grip, GREEN), (16023, menu_lines, BLACK)):
    def ic(x, y, shape=shape, colour=colour):
        if shape(x, y):
            return colour
        return GREY if 2 <= x <= 29 and 2 <= y <= 29 else None
    write("icon%d.ico" % number, icon_file(1, grid(ic)))

# Fader thumbs: three images side by side (normal, pressed, disabled). The
# vertical faders' thumbs (22013 to 22018) lie flat, 21 x 11; the horizontal
# ones' (22019 to 22024) stand, 11 x 21. 22003 is the master fader's thumb.
THUMB_COLOURS = [(200, 40, 40), (40, 160, 40), (40, 60, 200), (200, 180, 30), (30, 170, 170),
                 (170, 50, 170)]


def thumb(w, h, colour):
    def at(x, y):
        image, cx = divmod(x, w)
        if cx in (0, w - 1) or y in (0, h - 1):
            return (0, 0, 0)
        base = colour if image < 2 else (160, 160, 160)
        if image == 1:
            base = tuple(c * 2 // 3 for c in base)
        centre = (cx == w // 2) if w < h else (y == h // 2)
        return (255, 255, 255) if centre else base
    return at


write("thumb22003.bmp", bmp_file(3 * 21, 11, thumb(21, 11, (128, 128, 128))))
for i, colour in enumerate(THUMB_COLOURS):
    write("thumb%d.bmp" % (22013 + i), bmp_file(3 * 21, 11, thumb(21, 11, colour)))
    write("thumb%d.bmp" % (22019 + i), bmp_file(3 * 11, 21, thumb(11, 21, colour)))


def small(shape_colour):
    return lambda x, y: shape_colour(x, y) or (255, 255, 255)


# Tree pictures 22042 and 22043 (a leaf and a folder), the corner menu 22210,
# the sort pictures 22211 (ascending) and 22212 (descending).
write("tree22042.bmp", bmp_file(16, 16, small(
    lambda x, y: (0, 0, 128) if 3 <= x <= 12 and 2 <= y <= 13 and (x in (3, 12) or y in (2, 13)) else None)))
write("tree22043.bmp", bmp_file(16, 16, small(
    lambda x, y: (200, 160, 0) if 1 <= x <= 14 and 4 <= y <= 13 and not (y == 4 and x > 6) else None)))
write("corner22210.bmp", bmp_file(16, 16, small(
    lambda x, y: (0, 0, 0) if 3 <= x <= 12 and y in (4, 7, 10) else None)))
write("sort22211.bmp", bmp_file(9, 9, small(
    lambda x, y: (0, 0, 0) if 1 <= y <= 7 and abs(x - 4) <= (y - 1) // 2 else None)))
write("sort22212.bmp", bmp_file(9, 9, small(
    lambda x, y: (0, 0, 0) if 1 <= y <= 7 and abs(x - 4) <= (7 - y) // 2 else None)))


# Target finder pictures: normal, pressed (the crosshair lifted out), disabled.
def finder(state):
    def at(x, y):
        frame = x in (0, 31) or y in (0, 31)
        if frame:
            return (0, 0, 0)
        ring = 64 <= (x - 16) ** 2 + (y - 16) ** 2 <= 100
        if state == "pressed":
            return (0, 0, 0) if ring else (192, 192, 192)
        ink = (128, 128, 128) if state == "disabled" else (0, 0, 160)
        return ink if ring or ((x == 16 or y == 16) and 6 <= x <= 26 and 6 <= y <= 26) else (192, 192, 192)
    return at


write("finder22213.bmp", bmp_file(32, 32, finder("normal")))
write("finder22214.bmp", bmp_file(32, 32, finder("pressed")))
write("finder22215.bmp", bmp_file(32, 32, finder("disabled")))


# The splash picture: a disc over a label band.
def splash(x, y):
    d = (x - 80) ** 2 + (y - 60) ** 2
    if d <= 36:
        return (255, 255, 255)
    if d <= 2500:
        return (170 + (x * 80) // 240, 180, 230 - (y * 100) // 120)
    if 150 <= x <= 228 and 30 <= y <= 90:
        return (30, 50, 120) if (y - 30) % 12 < 2 else (240, 240, 245)
    return (20, 30, 70)


write("splash22400.bmp", bmp_file(240, 120, splash))
