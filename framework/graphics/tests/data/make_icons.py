#!/usr/bin/env python3
"""Writes the cursor and icon fixtures of the graphics tests from the icon
file format's rules: a 6-byte directory header, one 16-byte entry, then a
BITMAPINFOHEADER of twice the height, the colour table, the XOR bitmap and
the AND mask, both bottom-up with rows padded to 4 bytes. Run it in this
folder; the files are committed beside it."""
import struct

SIZE = 32
# The 16 colours of the standard palette, as (blue, green, red, 0).
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128),
    (128, 128, 0), (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0),
    (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]


def image(kind, pixels, hotspot=(0, 0)):
    """pixels[y][x] (top row first): a palette index, or None for transparent."""
    xor_rows, and_rows = [], []
    for row in reversed(pixels):
        xor = bytearray()
        for x in range(0, SIZE, 2):
            a = row[x] or 0
            b = row[x + 1] or 0
            xor.append((a << 4) | b)
        mask = 0
        for x in range(SIZE):
            mask = (mask << 1) | (1 if row[x] is None else 0)
        xor_rows.append(bytes(xor))
        and_rows.append(mask.to_bytes(4, "big"))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (b, g, r) in PALETTE)
    body = header + table + b"".join(xor_rows) + b"".join(and_rows)
    if kind == 1:  # icon: colour count, planes 1, bit count 4
        entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(body), 22)
    else:  # cursor: the hot spot in place of planes and bit count
        entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, hotspot[0], hotspot[1], len(body), 22)
    return struct.pack("<HHH", 0, kind, 1) + entry + body


def grid(fn):
    return [[fn(x, y) for x in range(SIZE)] for y in range(SIZE)]


# The cross cursor (resource 500): a black diagonal cross.
def cross(x, y):
    return 0 if abs(x - y) <= 2 or abs(x + y - 31) <= 2 else None


def icon(x, y):
    # Four coloured quarters inside a black frame.
    if x in (0, 31) or y in (0, 31):
        return 0
    return [9, 10, 12, 14][(x >= 16) + 2 * (y >= 16)]


with open("cross.cur", "wb") as f:
    f.write(image(2, grid(cross), (16, 16)))
with open("quarters.ico", "wb") as f:
    f.write(image(1, grid(icon)))
