#!/usr/bin/env python3
"""Writes the cursor and icon fixtures of the graphics tests from the icon
file format's rules: a 6-byte directory header, one 16-byte entry, then a
BITMAPINFOHEADER of twice the height, the colour table, the XOR bitmap and
the AND mask, both bottom-up with rows padded to 4 bytes. Run it in this
folder; the files are committed beside it."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../commonrsc"))
from picture_formats import grid, icon_file  # noqa: E402


# The cross cursor (resource 500): a black diagonal cross.
def cross(x, y):
    return 0 if abs(x - y) <= 2 or abs(x + y - 31) <= 2 else None


def icon(x, y):
    # Four coloured quarters inside a black frame.
    if x in (0, 31) or y in (0, 31):
        return 0
    return [9, 10, 12, 14][(x >= 16) + 2 * (y >= 16)]


with open("cross.cur", "wb") as f:
    f.write(icon_file(2, grid(cross), (16, 16)))
with open("quarters.ico", "wb") as f:
    f.write(icon_file(1, grid(icon)))
