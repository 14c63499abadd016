"""Writers of the picture files that the resource compiler reads, from the
file formats' rules: BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER (40
bytes) before 24-bit bottom-up rows padded to 4 bytes; for cursors and icons
a 6-byte directory, one 16-byte entry, then a square 4-bit bitmap (32 x 32
unless the pixels are fewer) of twice the height with its colour table, XOR
bitmap and AND mask. Shared by the scripts that draw the common resource
library's pictures and the tests' fixtures."""
import struct

SIZE = 32
# The 16 colours of the standard palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def icon_file(kind, pixels, hotspot=(0, 0)):
    """kind 1 an icon, 2 a cursor; pixels[y][x], top row first: a palette
    index or None (transparent)."""
    size = len(pixels)  # square; rows of both bitmaps padded to 4 bytes
    xor_bytes = ((size + 7) // 8) * 4
    and_bits = ((size + 31) // 32) * 32
    xor_rows, and_rows = [], []
    for row in reversed(pixels):
        xor = bytearray()
        for x in range(0, size, 2):
            right = row[x + 1] if x + 1 < size else 0
            xor.append(((row[x] or 0) << 4) | (right or 0))
        xor += b"\0" * (xor_bytes - len(xor))
        mask = 0
        for x in range(size):
            mask = (mask << 1) | (1 if row[x] is None else 0)
        mask <<= and_bits - size
        xor_rows.append(bytes(xor))
        and_rows.append(mask.to_bytes(and_bits // 8, "big"))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    body = header + table + b"".join(xor_rows) + b"".join(and_rows)
    a, b = (1, 4) if kind == 1 else hotspot
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, a, b, len(body), 22)
    return struct.pack("<HHH", 0, kind, 1) + entry + body


def bmp_file(width, height, colour_at):
    """colour_at(x, y) -> (r, g, b), y = 0 the top row."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = colour_at(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    bits = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    head = struct.pack("<HIHHI", 0x4D42, 14 + 40 + len(bits), 0, 0, 14 + 40)
    return head + info + bits


def grid(fn, size=SIZE):
    return [[fn(x, y) for x in range(size)] for y in range(size)]


def rimmed(inside, size=SIZE):
    """A cursor's pixels: black where inside(x, y), white on the pixels
    next to those, the rest transparent."""
    def at(x, y):
        if inside(x, y):
            return 0
        for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)):
            if 0 <= x + dx < size and 0 <= y + dy < size and inside(x + dx, y + dy):
                return 15
        return None
    return at
