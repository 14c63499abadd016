#!/usr/bin/env python3
"""Draws the wave window's pictures: the zoom sliders' thumbs 22004 (for
scroll bars of 14 pixels and more) and 22005 (narrower), three images side
by side (normal, tracking, disabled), and their end markers 22007 (the time
slider's) and 22002 (the level slider's), in the English resource library; the
shadow bar's pattern 22012 and the curve control's cursors 17030 (line),
17032 (up and down), 17034 (move) and 17036 (left and right) in the common
resource library. Run it in this folder; the files are committed."""
import os

from picture_formats import bmp_file, grid, icon_file, rimmed

COMMON = "pictures"
LOCALIZED = os.path.join("..", "englishrsc", "pictures")


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def thumb(size):
    """A raised square knob with a groove across it; the tracking image is
    sunken and the disabled one greyed. The slider recolours the greys to
    the system's face, shadow and highlight."""
    def at(x, y):
        image, x = divmod(x, size)
        last = size - 1
        light, dark, rim = (255, 255, 255), (128, 128, 128), (0, 0, 0)
        if image == 1:
            light, dark, rim = rim, light, light
        elif image == 2:
            rim = dark
        if x == 0 or y == 0:
            return light
        if x == last or y == last:
            return rim
        if x == last - 1 or y == last - 1:
            return dark
        if x == size // 2 and 2 <= y <= last - 2:
            return dark if image == 2 else (0, 0, 0)
        return (192, 192, 192)
    return at


def markers(size):
    """A minus for the minimum end and a plus for the maximum end, side by
    side, black on white: the slider lays them on its slot with AND."""
    def at(x, y):
        image, x = divmod(x, size)
        middle, last = size // 2, size - 1
        across = y == middle and 1 <= x <= last - 1
        along = image == 1 and x == middle and 1 <= y <= last - 1
        return (0, 0, 0) if across or along else (255, 255, 255)
    return at


def shadow(x, y):
    """A checker of one-pixel squares: the shadow inverts every other pixel."""
    return (255, 255, 255) if (x + y) % 2 else (0, 0, 0)


def arrows(horizontal, vertical):
    """Cursors with the hot spot at (15, 15): a cross of double-headed arrows
    along the axes asked for, black with a white rim."""
    def inside(x, y):
        a = horizontal and y == 15 and 4 <= x <= 26 or vertical and x == 15 and 4 <= y <= 26
        for c in (4, 26):
            d = 1 if c == 4 else -1
            if horizontal and 0 <= (x - c) * d <= 4 and abs(y - 15) <= (x - c) * d:
                a = True
            if vertical and 0 <= (y - c) * d <= 4 and abs(x - 15) <= (y - c) * d:
                a = True
        return a
    return rimmed(inside)


def line_cursor(x, y):
    """A line through the hot spot with a small square on it: a new point
    goes on the line where the mouse is."""
    return (x + y == 30 and 5 <= x <= 25) or (13 <= x <= 17 and 13 <= y <= 17)


write(LOCALIZED, "thumb22004.bmp", bmp_file(33, 11, thumb(11)))
write(LOCALIZED, "thumb22005.bmp", bmp_file(21, 7, thumb(7)))
write(LOCALIZED, "markers22007.bmp", bmp_file(14, 7, markers(7)))
write(LOCALIZED, "markers22002.bmp", bmp_file(14, 7, markers(7)))
write(COMMON, "shadow22012.bmp", bmp_file(8, 8, shadow))
write(COMMON, "cursor17030.cur", icon_file(2, grid(rimmed(line_cursor)), (15, 15)))
write(COMMON, "cursor17032.cur", icon_file(2, grid(arrows(False, True)), (15, 15)))
write(COMMON, "cursor17034.cur", icon_file(2, grid(arrows(True, True)), (15, 15)))
write(COMMON, "cursor17036.cur", icon_file(2, grid(arrows(True, False)), (15, 15)))
