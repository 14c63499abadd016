"""The tagged tree format the label files, page layouts and calibration files
are stored in, written from its rules apart from the library, and the value
encodings the label writers share. The shipped templates are made with it,
and the tests' fixtures, so that both hold the library to the documented tree
rather than to itself.

Header "LE\\0\\0", CRC-32 (zlib's, over every byte after the first 12), total
size, the type name with its NUL; then, each at a multiple of 4, group nodes
(next sibling, byte 0, byte 0, name offset 20, byte 0, parent, first child,
last child, name) and value nodes (small: next sibling, size, data offset,
name offset 8, byte 0; big: the same with size byte 0, name offset 12 and
the size as a 32-bit number). A name shorter than 3 characters is padded to
4 bytes; a value's data starts at its alignment (4 for numbers, texts and
raw data, 1 for bools). All numbers are little-endian.
"""
import struct
import zlib


class Tree:
    def __init__(self, type_name):
        self.b = bytearray(b"LE\0\0" + bytes(8) + type_name + b"\0")
        self.root = self.group("Root", None)

    def align(self, n):
        while len(self.b) % n:
            self.b.append(0)

    def name(self, text):
        raw = text.encode() + b"\0"
        self.b += raw
        if len(raw) < 4:
            self.align(4)

    def u32(self, at, value):
        struct.pack_into("<I", self.b, at, value)

    def get(self, at):
        return struct.unpack_from("<I", self.b, at)[0]

    def link(self, parent, node):
        if parent is None:
            return
        last = self.get(parent + 16)
        if last == 0:
            self.u32(parent + 12, node)
        else:
            self.u32(last, node)
        self.u32(parent + 16, node)

    def group(self, text, parent):
        self.align(4)
        node = len(self.b)
        self.b += struct.pack("<IBBBBIII", 0, 0, 0, 20, 0, parent or 0, 0, 0)
        self.name(text)
        self.link(parent, node)
        return node

    def value(self, parent, text, data, alignment, big):
        self.align(4)
        node = len(self.b)
        self.b += bytes(12 if big else 8)
        self.name(text)
        self.align(alignment)
        start = len(self.b)
        self.b += data
        head = struct.pack("<IBBBB", 0, 0 if big else len(data), start - node, 12 if big else 8, 0)
        self.b[node:node + 8] = head
        if big:
            self.u32(node + 8, len(data))
        self.link(parent, node)

    def bytes(self):
        self.align(4)
        self.u32(8, len(self.b))
        self.u32(4, zlib.crc32(bytes(self.b[12:])) & 0xFFFFFFFF)
        return bytes(self.b)


def size(cx, cy):
    return struct.pack("<ii", cx, cy)


def positions(pairs, count=None):
    data = struct.pack("<I", len(pairs) if count is None else count)
    for x, y in pairs:
        data += struct.pack("<ii", x, y)
    return data


def layout_group(t, pre, ofn="", paper=size(2100, 2970), label=size(1380, 1178),
                 second=size(65, 0), offsets=None, kind=1, landscape=True, two_page=False):
    """The values of a layout group: a preset file's "pre", a label unit's "pla"."""
    bas = t.group("bas", pre)
    text = (ofn + "\0").encode("utf-16-le")
    t.value(bas, "ofn", text, 4, len(text) > 255)
    t.value(pre, "pap", paper, 4, True)
    t.value(pre, "p1", label, 4, True)
    t.value(pre, "p2", second, 4, True)
    if offsets is None:
        offsets = positions([(100, 200), (300, 400), (500, 600)])
    t.value(pre, "off", offsets, 4, True)
    t.value(pre, "tlb", struct.pack("<i", kind), 4, False)
    t.value(pre, "lsm", bytes([landscape]), 1, False)
    t.value(pre, "dsd", bytes([two_page]), 1, False)


def i32(v):
    return struct.pack("<i", v)


def u32(v):
    return struct.pack("<I", v)


def flag(v):
    return bytes([1 if v else 0])


def text16(s):
    return (s + "\0").encode("utf-16-le")


def put_text(t, parent, name, data):
    """Texts are small values unless empty or longer than 255 bytes."""
    t.value(parent, name, data, 4, len(data) == 0 or len(data) > 255)
