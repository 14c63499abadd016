#!/usr/bin/env python3
"""Writes the label file and options file fixtures from the tagged format's
rules (the tree writer and the layout group of make_layout_presets.py), apart
from the library, so that the tests hold the library's reader and writer to
the documented tree rather than to themselves.

A label: type "Qz Label 1.000a"; group "cda" with the units "cdf", "cdb",
"cdd" (each "obj" with "Siz", "ID"i and "E"i, then "gid" and "pla"), then
"opt" and "uva". An object group is nested once per class level, every level
under the object's own name, each level's values after its base group.
Rectangles, sizes and group lists are big raw values; texts go with their
NUL (8-bit or UTF-16), small unless longer than 255 bytes; a font is a
60-byte LOGFONTA, small.

Usage: make_label_files.py   (writes beside itself)
"""
import struct

from make_layout_presets import write  # also puts the templates' folder on the path
from label_tree import Tree, flag, i32, layout_group, positions, put_text, size, text16, u32  # noqa: E402

FRONT, BACK, DISC = 0, 1, 2


def text8(s):
    return s.encode("latin-1") + b"\0"


def logfont(height, weight, italic, face, charset=0, escapement=0):
    raw = face if isinstance(face, bytes) else face.encode("latin-1")
    return struct.pack("<iiiii8B", height, 0, escapement, escapement, weight,
                       italic, 0, 0, charset, 0, 0, 0, 0) + raw.ljust(32, b"\0")[:32]


class Obj:
    """One label object: its class id, the base values and a writer of the
    levels above the base."""

    def __init__(self, class_id, rect, levels, frame=False, condition=None, locked=False,
                 groups=(), rec=None, grp=None, entry_id=None):
        self.class_id = class_id
        self.entry_id = class_id if entry_id is None else entry_id
        self.rect = rect
        self.levels = levels  # list of (depth-from-outside, writer(t, group))
        self.frame = frame
        self.condition = condition
        self.locked = locked
        self.groups = list(groups)
        self.rec = rec
        self.grp = grp

    def write(self, t, parent, name):
        depth = 1 + len(self.levels)
        chain = [t.group(name, parent)]
        for _ in range(depth - 1):
            chain.append(t.group(name, chain[-1]))
        base = chain[-1]
        rec = self.rec if self.rec is not None else struct.pack("<4i", *self.rect)
        t.value(base, "rec", rec, 4, True)
        t.value(base, "id", i32(self.class_id), 4, False)
        t.value(base, "scn", flag(self.condition is not None), 1, False)
        put_text(t, base, "cva", text8(self.condition or ""))
        t.value(base, "fra", flag(self.frame), 1, False)
        t.value(base, "lck", flag(self.locked), 1, False)
        grp = self.grp if self.grp is not None else struct.pack(
            "<i%di" % len(self.groups), len(self.groups), *self.groups)
        t.value(base, "grp", grp, 4, True)
        # The levels run from the base's parent outwards.
        for level, writer in zip(reversed(chain[:-1]), self.levels):
            writer(t, level)


def picture(t, parent, name, tiled):
    pic = t.group("pic", parent)
    put_text(t, pic, "ifn", text16(name))
    t.value(pic, "til", flag(tiled), 1, False)


def frame_level(name, tiled, colour):
    def w(t, g):
        picture(t, g, name, tiled)
        t.value(g, "bco", u32(colour), 4, False)
    return w


def front_frame(picture_name="", tiled=False, colour=0xFFFFFF, two_pages=False):
    return Obj(1, (0, 0, 12050, -11950),
               [frame_level(picture_name, tiled, colour),
                lambda t, g: t.value(g, "ds", flag(two_pages), 1, False)], frame=True)


def back_frame(colour=0xFFFFFF):
    return Obj(2, (0, 0, 15100, -11780),
               [frame_level("", False, colour), lambda t, g: t.value(g, "siz", i32(650), 4, False)],
               frame=True)


def disc_frame(colour=0xFFFFFF):
    # The disc's own level holds nothing but its base group.
    return Obj(3, (0, 0, 11700, -11700), [frame_level("", False, colour), lambda t, g: None],
               frame=True)


def style(t, parent, name, source, hj, vj, ww, dl, colour, margin, font, angle):
    g = t.group(name, parent)
    put_text(t, g, "txt", text8(source))
    t.value(g, "hj", i32(hj), 4, False)
    t.value(g, "vj", i32(vj), 4, False)
    t.value(g, "ww", flag(ww), 1, False)
    t.value(g, "dl", flag(dl), 1, False)
    t.value(g, "col", u32(colour), 4, False)
    t.value(g, "mar", i32(margin), 4, False)
    t.value(g, "fnt", font, 4, False)
    t.value(g, "ang", i32(angle), 4, False)


TITLE_FONT = logfont(-600, 700, 0, "Arial")
LIST_FONT = logfont(-350, 400, 1, "Times New Roman")
EXTRA_FONT = logfont(-300, 400, 0, "Courier New")


def box_text(rect, font=TITLE_FONT, bth=20, **base):
    def w(t, g):
        style(t, g, "txt", "%ALBUM%", 1, 16, True, False, 0x0000FF, 50, font, 0)
        t.value(g, "dbr", flag(True), 1, False)
        t.value(g, "rco", flag(True), 1, False)
        t.value(g, "bth", i32(bth), 4, False)
        t.value(g, "bco", u32(0x112233), 4, False)
        t.value(g, "csi", i32(300), 4, False)
        t.value(g, "dbk", flag(True), 1, False)
        t.value(g, "bac", u32(0xEEEEEE), 4, False)
    return Obj(100, rect, [w], **base)


def track_list(rect, first=2):
    def w(t, g):
        style(t, g, "txt", "", 0, 0, False, True, 0x000000, 20, LIST_FONT, 0)
        style(t, g, "txx", "Total %TTT%", 2, 8, False, False, 0x333333, 10, EXTRA_FONT, 900)
        t.value(g, "dbr", flag(True), 1, False)
        t.value(g, "rco", flag(False), 1, False)
        t.value(g, "bth", i32(10), 4, False)
        t.value(g, "bco", u32(0x000080), 4, False)
        t.value(g, "csi", i32(5), 4, False)
        t.value(g, "ftr", i32(first), 4, False)
        t.value(g, "ltr", i32(4), 4, False)
        t.value(g, "dbk", flag(False), 1, False)
        t.value(g, "bac", u32(0xFFFFFF), 4, False)
    return Obj(104, rect, [w])


def circle(rect, bth=30, **base):
    def w(t, g):
        t.value(g, "dbr", flag(True), 1, False)
        t.value(g, "bth", i32(bth), 4, False)
        t.value(g, "bco", u32(0x445566), 4, False)
        t.value(g, "dbk", flag(True), 1, False)
        t.value(g, "bac", u32(0x00FFFF), 4, False)
    return Obj(102, rect, [w], **base)


def line(rect, **base):
    def w(t, g):
        t.value(g, "bth", i32(40), 4, False)
        t.value(g, "bco", u32(0x808080), 4, False)
    return Obj(103, rect, [w], **base)


def image(rect, name):
    return Obj(101, rect, [lambda t, g: picture(t, g, name, False)])


def unit(t, parent, name, kind, objects, gid, label_size, second):
    g = t.group(name, parent)
    obj = t.group("obj", g)
    t.value(obj, "Siz", i32(len(objects)), 4, False)
    for i, o in enumerate(objects):
        suffix = str(i) if i else ""
        t.value(obj, "ID" + suffix, i32(o.entry_id), 4, False)
        o.write(t, obj, "E" + suffix)
    t.value(g, "gid", i32(gid), 4, False)
    layout_group(t, t.group("pla", g), paper=size(2100, 2970), label=size(*label_size),
                 second=size(*second), offsets=positions([(100, 200)]), kind=kind,
                 landscape=False, two_page=False)


def options(t, parent, name, gsg=None, grid=True):
    g = t.group(name, parent)
    t.value(g, "gri", flag(grid), 1, False)
    t.value(g, "gsg", size(3, 7) if gsg is None else gsg, 4, True)
    for tag, value in (("sru", True), ("sgr", True), ("sob", False), ("mfr", True),
                       ("pmr", False), ("pfr", True), ("cod", False)):
        t.value(g, tag, flag(value), 1, False)
    t.value(g, "snr", i32(42), 4, False)


def variables(t, parent):
    g = t.group("uva", parent)
    put_text(t, t.group("bas", g), "ofn", text16(""))
    itm = t.group("itm", g)
    t.value(itm, "Siz", i32(1), 4, False)
    e = t.group("E", itm)
    t.value(e, "fvi", i32(0), 4, False)
    t.value(e, "grp", i32(1), 4, False)
    put_text(t, e, "cod", text16("ALBUM"))
    put_text(t, e, "des", text16("Album"))
    put_text(t, e, "txt", text16("Blue"))
    t.value(e, "sty", i32(0), 4, False)
    t.value(e, "dat", struct.pack("<d", 0.0), 4, False)
    t.value(e, "typ", i32(1), 4, False)
    for tag in ("i1", "i2", "i3"):
        t.value(e, tag, i32(-1), 4, False)
    sty = t.group("sty", g)
    for tag, value in (("dat", 200), ("tim", 300), ("tid", 2), ("tsi", 2), ("trt", 100),
                       ("snr", 1)):
        t.value(sty, tag, i32(value), 4, False)
    grp = t.group("grp", g)
    t.value(grp, "Siz", i32(1), 4, False)
    ge = t.group("E", grp)
    put_text(t, ge, "nam", text16("Mine"))
    t.value(ge, "id", i32(1), 4, False)


def sample_units():
    """The sample label's objects per unit; the tests build the same label."""
    front = [front_frame("cover.bmp", True, 0x1E140A),
             box_text((500, -500, 6000, -2500), condition="ALBUM", groups=[1]),
             circle((7000, -1000, 11000, -5000), groups=[1, 0])]
    back = [back_frame(), image((700, -700, 4000, -3000), "cover.bmp"),
            track_list((1000, -3500, 13000, -9000))]
    disc = [disc_frame(0xC08040), line((1000, -5000, 10000, -5200), locked=True)]
    return front, back, disc


def child(t, group, name):
    """The first child of a group with that name, read back from the bytes."""
    node = t.get(group + 12)
    while node:
        start = node + t.b[node + 6]
        if t.b[start:t.b.index(0, start)].decode() == name:
            return node
        node = t.get(node)
    raise KeyError(name)


def label(units=None, type_name=b"Qz Label 1.000a", gids=(2, 0, 0), gsg=None,
          disc_size=(1170, 380), patch=None):
    front, back, disc = units or sample_units()
    t = Tree(type_name)
    cda = t.group("cda", t.root)
    unit(t, cda, "cdf", FRONT, front, gids[0], (1205, 1195), (0, 0))
    unit(t, cda, "cdb", BACK, back, gids[1], (1380, 1178), (65, 0))
    unit(t, cda, "cdd", DISC, disc, gids[2], disc_size, (0, 0))
    options(t, cda, "opt", gsg)
    variables(t, cda)
    if patch:
        patch(t, child(t, child(t, cda, "cdf"), "obj"))
    return t.bytes()


def options_file(type_name=b"LabelOptions", gsg=None):
    t = Tree(type_name)
    options(t, t.root, "sta", gsg)
    return t.bytes()


def main():
    good = label()
    write("sample.lab", good)
    write("Options.dat", options_file())

    # Files that open nothing: another type silently, a broken file with the
    # file error.
    write("damaged/options-as-label.lab", options_file())
    write("damaged/other-case.lab", label(type_name=b"Qz Label 1.000A"))
    bad_crc = bytearray(good)
    bad_crc[4] ^= 0x01
    write("damaged/bad-crc.lab", bytes(bad_crc))
    write("damaged/truncated.lab", good[:len(good) - 8])

    # Files that open with their lying values left out.
    front, back, disc = sample_units()
    front[1].rec = struct.pack("<3i", 1, 2, 3)
    front[2].grp = struct.pack("<3i", 0x20000000, 7, 8)
    back[1].entry_id = 999
    disc[1].class_id = 100
    write("damaged/lying-values.lab", label((front, back, disc), gsg=size(3, 7) + i32(9)))

    front, back, disc = sample_units()
    front[1] = box_text((500, -500, 6000, -2500), font=TITLE_FONT[:59])
    back[2] = box_text((500, -500, 6000, -2500), font=logfont(-600, 700, 0, b"A" * 32))
    write("damaged/bad-fonts.lab", label((front, back, disc)))

    # Trees that lost a part with the CRC right: refused, the file named.
    def self_sibling(t, obj):
        e1 = child(t, obj, "E1")
        t.u32(e1, e1)

    def count_max(t, obj):
        siz = child(t, obj, "Siz")
        t.u32(siz + t.b[siz + 5], 0x7FFFFFFF)

    write("damaged/self-sibling.lab", label(patch=self_sibling))
    write("damaged/count-max.lab", label(patch=count_max))

    # Whole trees holding values no label can: refused, the file named.
    front, back, disc = sample_units()
    front[2] = circle((7000, -1000, 11000, -5000), bth=67108868)
    write("damaged/circle-border.lab", label((front, back, disc)))
    front, back, disc = sample_units()
    front[1] = box_text((500, -500, 6000, -2500), bth=1761607700)
    write("damaged/box-border.lab", label((front, back, disc)))
    front, back, disc = sample_units()
    front[2] = circle((0, 0, -2080363084, 2080363084))
    write("damaged/rect-beyond.lab", label((front, back, disc)))
    front, back, disc = sample_units()
    back[2] = track_list((1000, -3500, 13000, -9000), first=-2000000000)
    write("damaged/list-tracks.lab", label((front, back, disc)))
    front, back, disc = sample_units()
    front[1] = box_text((500, -500, 6000, -2500), font=logfont(0x40000000, 700, 0, "Arial"))
    write("damaged/font-height.lab", label((front, back, disc)))
    # A disc layout no sheet holds: the layout takes the disc's own sizes
    # (a layout's rule), and the label opens.
    write("damaged/disc-layout.lab", label(disc_size=(1509950610, 1062638080)))

    bad_options = bytearray(options_file())
    bad_options[5] ^= 0x40
    write("damaged/bad-crc-options.dat", bytes(bad_options))
    write("damaged/short-grid-options.dat", options_file(gsg=i32(9)))
    write("damaged/other-type-options.dat", options_file(type_name=b"Qz Label 1.000a"))


if __name__ == "__main__":
    main()
