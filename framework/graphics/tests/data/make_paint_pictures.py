#!/usr/bin/env python3
"""Writes the bitmaps of the painting tests from the bitmap file format's
rules (14-byte file header, 40-byte info header, 24-bit bottom-up rows padded
to 4 bytes). Run it in this folder; the files are committed beside it.

- pattern.bmp, 16 x 48, three cells stacked: blue, green, and a mask whose
  left half is white (transparent) and right half black (opaque).
- toolbar.bmp, 16 x 30, two 16 x 15 button images stacked: red, blue."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../commonrsc"))
from picture_formats import bmp_file  # noqa: E402


def pattern(x, y):
    cell = y // 16
    if cell == 0:
        return (0, 0, 255)
    if cell == 1:
        return (0, 255, 0)
    return (255, 255, 255) if x < 8 else (0, 0, 0)


with open("pattern.bmp", "wb") as f:
    f.write(bmp_file(16, 48, pattern))
with open("toolbar.bmp", "wb") as f:
    f.write(bmp_file(16, 30, lambda x, y: (255, 0, 0) if y < 15 else (0, 0, 255)))
