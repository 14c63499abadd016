#!/usr/bin/env python3
"""Draws the pictures of the common resource library (picture_formats.py
writes the files). Run it in this folder; the files in pictures/ are
committed beside it."""
import os

import button_pictures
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

# Thumb icons of the scroller bars, 12 x 12 to fill the thumb's icon place at
# their own size, on a transparent ground: grab (a hand), menu (lines), drag
# (a grip).
def small_hand(x, y):
    return (2 <= x <= 9 and 5 <= y <= 10) or (x in (2, 4, 6, 8) and 1 <= y < 5) or (
        x == 1 and 6 <= y <= 8)


def small_menu(x, y):
    return 2 <= x <= 9 and y in (2, 3, 5, 6, 8, 9)


def small_grip(x, y):
    return 2 <= x <= 9 and 2 <= y <= 9 and (x % 4 < 2) == (y % 4 < 2)


for number, shape, colour in ((16019, small_hand, BLUE), (16021, small_menu, BLACK),
                              (16023, small_grip, GREEN)):
    def ic(x, y, shape=shape, colour=colour):
        return colour if shape(x, y) else None
    write("icon%d.ico" % number, icon_file(1, grid(ic, 12)))

# Fader thumbs: three images side by side (normal, pressed, disabled). The
# vertical faders' thumbs (22013 to 22018) lie flat, 21 x 11; the horizontal
# ones' (22019 to 22024) stand, 11 x 21. 22003 is the master fader's thumb.
# The popup sliders pick thumbs by colour number (1 red, 2 green, 3 blue,
# 4 yellow, 5 cyan, 6 magenta) through a fixed table of ids, so each id wears
# the colour its number names.
THUMB_COLOURS = [(170, 50, 170), (200, 40, 40), (40, 160, 40), (30, 170, 170), (200, 180, 30),
                 (40, 60, 200)]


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


# The trackbar slider's thumb: two images side by side (normal, then pressed
# or disabled), 11 x 21, in the interface colours so that they follow the
# system's and the slider's background.
def slider_thumb(w, h):
    def at(x, y):
        image, cx = divmod(x, w)
        if cx == w - 1 or y == h - 1:
            return (0, 0, 0)
        if cx == w - 2 or y == h - 2:
            return (128, 128, 128)
        if cx == 0 or y == 0:
            return (255, 255, 255)
        if image == 1 and (cx + y) % 2 == 0:
            return (255, 255, 255)
        return (192, 192, 192)
    return at


write("thumb22060.bmp", bmp_file(2 * 11, 21, slider_thumb(11, 21)))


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


# Pictures of the bars, edit fields, dialogs and message boxes. Glyphs lie on
# light grey (192, 192, 192), the colour that glyph buttons take for the face.
FACE = (192, 192, 192)


def glyph(inside, ink=(0, 0, 0), face=FACE):
    return lambda x, y: ink if inside(x, y) else face


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


# The status bar's cancel button: a red disc with a white cross, 16 x 16 for a
# bar of 23 pixels or more (22025), 11 x 11 below (22026).
def cancel(size):
    c = (size - 1) / 2
    ring = disc(c, c, size / 2)
    def at(x, y):
        if not ring(x, y):
            return FACE
        arm = size // 4
        if abs(x - c) <= arm and abs(y - c) <= arm and abs(abs(x - c) - abs(y - c)) < 1:
            return (255, 255, 255)
        return (200, 0, 0)
    return at


write("cancel22025.bmp", bmp_file(16, 16, cancel(16)))
write("cancel22026.bmp", bmp_file(11, 11, cancel(11)))


# The gauge's animation: diagonal stripes with a period of 8 pixels, two
# periods wide, so that an 8 x 8 pattern can be cut at any offset (22027 for
# stripes moving left, 22028 moving right, leaning the other way), and the
# sliding block, 8 pixels wide, lit in its middle (22029).
BAR, LIGHT = (0, 0, 255), (255, 255, 255)
write("stripes22027.bmp", bmp_file(16, 8, lambda x, y: BAR if (x + y) % 8 < 4 else LIGHT))
write("stripes22028.bmp", bmp_file(16, 8, lambda x, y: BAR if (x - y) % 8 < 4 else LIGHT))
SLIDE = [(0, 0, 255), (64, 96, 255), (128, 176, 255), (224, 240, 255)]
write("slide22029.bmp", bmp_file(8, 16, lambda x, y: SLIDE[min(x, 7 - x)]))

# The file selector's expand button: two chevrons pointing down.
write("expand22030.bmp", bmp_file(9, 9, glyph(
    lambda x, y: any(3 - abs(x - 4) in (y - top, y - top - 1) for top in (0, 4))
    and abs(x - 4) <= 3)))


# The file-path editor's browse button: a small folder (22040); the unit
# button: a ruler with ticks (22041); the menu button's drop-down arrow (22209).
def folder(x, y):
    if y == 1 and 1 <= x <= 4 or x in (0, 11) and 2 <= y <= 9 or y in (2, 9) and 0 <= x <= 11:
        return (0, 0, 0)
    if y == 2 and x <= 5 or 3 <= y <= 8 and 1 <= x <= 10:
        return (240, 200, 40)
    return FACE


write("browse22040.bmp", bmp_file(12, 10, folder))
write("unit22041.bmp", bmp_file(10, 7, glyph(
    lambda x, y: y == 6 or (x % 3 == 0 and y >= (2 if x % 9 == 0 else 4)))))
write("dropdown22209.bmp", bmp_file(9, 6, glyph(lambda x, y: 1 <= y <= 4 and abs(x - 4) <= 4 - y)))


# The wizard's Back (23016) and Next (23017) glyphs: arrows in dark blue.
def wizard_arrow(right):
    def inside(x, y):
        u = x if right else 11 - x
        head = u >= 6 and abs(y - 5.5) <= 11 - u
        shaft = u < 6 and 4 <= y <= 7 and u >= 1
        return head or shaft
    return glyph(inside, (0, 0, 128))


write("back23016.bmp", bmp_file(12, 12, wizard_arrow(False)))
write("next23017.bmp", bmp_file(12, 12, wizard_arrow(True)))

# Letters of the message-box icons, 5 x 7, drawn three times bigger.
LETTERS = {
    "?": [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
    "!": ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
}


def letter(ch, left, top, scale=3):
    rows = LETTERS[ch]
    def inside(x, y):
        u, v = (x - left) // scale, (y - top) // scale
        return 0 <= v < 7 and 0 <= u < 5 and x >= left and y >= top and rows[v][u] == "#"
    return inside


def round_icon(fill, rim, mark, mark_colour):
    body = disc(15.5, 15.5, 15)
    inner = disc(15.5, 15.5, 14)
    def at(x, y):
        if not body(x, y):
            return None
        if mark(x, y):
            return mark_colour
        return fill if inner(x, y) else rim
    return at


def warning_icon(x, y):
    # A triangle standing on its base with a black rim and an exclamation mark.
    if y < 2 or y > 29 or abs(x - 15.5) > (y - 2) * 0.55 + 0.5:
        return None
    if y == 29 or abs(x - 15.5) > (y - 2) * 0.55 - 1.0:
        return BLACK
    return BLACK if letter("!", 9, 9, 3)(x + 0, y) and 13 <= x <= 18 else 11


def stop_mark(x, y):
    d = abs(x - 15.5), abs(y - 15.5)
    return d[0] <= 8 and d[1] <= 8 and abs(d[0] - d[1]) <= 1.5


# Icon of a menu button: a menu of three lines and a drop-down arrow.
def menu_icon(x, y):
    if 3 <= x <= 28 and 6 <= y <= 25:
        if x in (3, 28) or y in (6, 25):
            return DARK
        if 7 <= x <= 18 and y in (10, 11, 15, 16, 20, 21):
            return BLACK
        if 14 <= y <= 17 and abs(x - 24) <= 17 - y:
            return BLACK
        return WHITE
    return None


write("icon16012.ico", icon_file(1, grid(menu_icon)))
write("icon16026.ico", icon_file(1, grid(round_icon(BLUE, 4, letter("?", 8, 5), WHITE))))
write("icon16027.ico", icon_file(1, grid(warning_icon)))
write("icon16028.ico", icon_file(1, grid(round_icon(RED, 1, stop_mark, WHITE))))
write("icon16029.ico", icon_file(1, grid(round_icon(WHITE, 4, letter("i", 9, 5), BLUE))))


# The program's dialogs: the bitmap buttons OK (22100, a green tick), Cancel
# (22101, a red cross) and Help (22102, a blue question mark), 16 x 16 glyphs
# on the face colour.
def tick(x, y):
    return (abs(y - (x + 5)) <= 1 and 2 <= x <= 6) or (abs(y - (17 - x)) <= 1 and 6 <= x <= 13)


def cross_glyph(x, y):
    return 3 <= x <= 12 and 3 <= y <= 12 and (abs(x - y) <= 1 or abs(x + y - 15) <= 1)


write("ok22100.bmp", bmp_file(16, 16, glyph(tick, (0, 128, 0))))
write("cancel22101.bmp", bmp_file(16, 16, glyph(cross_glyph, (192, 0, 0))))
write("help22102.bmp", bmp_file(16, 16, glyph(letter("?", 3, 1, 2), (0, 0, 160))))


# The rows of the text-variable list, 16 x 16 on white, as the tree kit uses
# them: a variable (46, a label marked with a percent sign), a closed group
# (47, a folder) and an open group (48, the folder opened).
def variable_row(x, y):
    if 1 <= x <= 14 and 3 <= y <= 12:
        if x in (1, 14) or y in (3, 12):
            return (0, 0, 0)
        if x in (4, 5) and y in (5, 6) or x in (10, 11) and y in (9, 10):
            return (0, 0, 160)
        if 4 <= x <= 11 and x + y == 15:
            return (0, 0, 160)
        return (255, 255, 200)
    return (255, 255, 255)


def closed_group_row(x, y):
    if y == 3 and 1 <= x <= 6 or x in (1, 14) and 4 <= y <= 12 or y in (4, 12) and 1 <= x <= 14:
        return (0, 0, 0)
    if 5 <= y <= 11 and 2 <= x <= 13:
        return (240, 200, 40)
    return (255, 255, 255)


def open_group_row(x, y):
    # The back of the folder, then its front leaf tilted open below the tab.
    if y == 3 and 1 <= x <= 6 or x == 1 and 4 <= y <= 12 or y == 4 and 1 <= x <= 12:
        return (0, 0, 0)
    if x == 12 and 4 <= y <= 7:
        return (0, 0, 0)
    if y == 7 and 4 <= x <= 15 or y == 12 and 1 <= x <= 12:
        return (0, 0, 0)
    front = 8 <= y <= 11 and 1 + (12 - y) <= x <= 14 - (y - 8)
    if front:
        return (250, 225, 110)
    if 5 <= y <= 11 and 2 <= x <= 11:
        return (200, 160, 30)
    return (255, 255, 255)


write("row46.bmp", bmp_file(16, 16, variable_row))
write("row47.bmp", bmp_file(16, 16, closed_group_row))
write("row48.bmp", bmp_file(16, 16, open_group_row))


# The OK/Apply dialogs' buttons: Apply (22207, a green tick over a bar, as it
# applies and stays) and Close (22205, a grey door with a red arrow out).
def apply_glyph(x, y):
    return tick(x, y - 1) or (y == 14 and 2 <= x <= 13)


def close_door(x, y):
    return x in (2, 8) and 2 <= y <= 13 or y in (2, 13) and 2 <= x <= 8


def close_arrow(x, y):
    return y == 8 and 5 <= x <= 13 or 10 <= x <= 13 and abs(y - 8) <= 13 - x


def close_at(x, y):
    if close_arrow(x, y):
        return (192, 0, 0)
    return (96, 96, 96) if close_door(x, y) else FACE


write("apply22207.bmp", bmp_file(16, 16, glyph(apply_glyph, (0, 128, 0))))
write("close22205.bmp", bmp_file(16, 16, close_at))


# The printer calibration's icons: the horizontal (379) and the vertical
# (380) distance from the sheet's corner to the cross, a sheet with a ruler.
def calibration_icon(horizontal):
    def at(x, y):
        u, v = (x, y) if horizontal else (y, x)
        sheet = 3 <= x <= 28 and 3 <= y <= 28
        if 14 <= v <= 16 and abs(u - 22) <= 5 or 19 <= u <= 25 and v == 15:
            return RED
        if v == 15 and 3 <= u <= 17 or v in (13, 14, 16, 17) and u in (3, 4, 17):
            return BLUE
        if sheet and (x in (3, 28) or y in (3, 28)):
            return BLACK
        return WHITE if sheet else None
    return at


write("icon379.ico", icon_file(1, grid(calibration_icon(True))))
write("icon380.ico", icon_file(1, grid(calibration_icon(False))))


# The pointer over a label position of the page-layout preview (17019): a
# pointing hand, as over a thing to pick.
write("cursor17019.cur", icon_file(2, grid(outlined(hand, BLACK)), (16, 8)))


# The pictures on the tool bars' buttons, the transport faces 88, 90 to 93,
# 102, 112 and 113 among them.
button_pictures.main()
