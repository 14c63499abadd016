#!/usr/bin/env python3
"""Writes the label templates the program ships, one folder per CD type
(Audio, AudioData, Data), each template a label file with a designed case
front, case back with its two spines, and disc.

The designs: dark ink and one accent colour per CD type on white, light
tints only for bands, so that they print well on any printer and on white
label paper; texts come from the text variables (%CdTitle%, %Performer%, the
track list with its lengths, %CdTime%, %RootFiles%, %nFiles%, %Date%);
fonts are the metric-compatible ones every system has (Arial, Times New
Roman, Courier New); the disc's texts keep clear of the 38 mm hole area;
crop marks print. The templates carry no variables of their own, so that
the variable chooser offers only the program's and the user's.

Coordinates are hundredths of a millimetre, y pointing up from the unit's
top edge; a stored font height h gives an em of |h| x 0.16 mm.

The label file's tree is written by label_tree.py beside this script (the
format's rules, apart from the library), which the label tests' fixture
scripts use too.

Usage: make_templates.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys

from label_tree import Tree, flag, i32, layout_group, positions, put_text, size, text16, u32

SIGNATURE = b"Qz Label 1.000a"
FRONT, BACK, DISC = 0, 1, 2
LEFT, CENTRE, RIGHT = 1, 2, 4
TOP, MIDDLE, BOTTOM = 16, 32, 64

FRONT_SIZE = (12050, 11950)
SPINE = 650
BACK_SIZE = (13800 + 2 * SPINE, 11780)
DISC_DIAMETER = 11700
HOLE_AREA = 3800  # the unprintable middle of the disc, as its page layout says


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


WHITE = rgb(255, 255, 255)
INK = rgb(28, 36, 60)
GREY = rgb(80, 86, 96)


def text8(s):
    return s.encode("cp1252") + b"\0"


def em(mm):
    """The stored height of a font whose em is `mm` millimetres."""
    return -round(mm / 0.16)


def logfont(mm, face, bold=False, italic=False, angle=0):
    raw = face.encode("latin-1")
    return struct.pack("<iiiii8B", em(mm), 0, angle, angle, 700 if bold else 400,
                       1 if italic else 0, 0, 0, 0, 0, 0, 0, 0) + raw.ljust(32, b"\0")[:32]


class Style:
    def __init__(self, source="", mm=4, face="Arial", bold=False, italic=False, colour=INK,
                 hj=CENTRE, vj=MIDDLE, wrap=True, leader=False, margin=10, angle=0):
        self.source, self.hj, self.vj, self.wrap, self.leader = source, hj, vj, wrap, leader
        self.colour, self.margin, self.angle = colour, margin, angle
        self.font = logfont(mm, face, bold, italic)

    def write(self, t, parent, name):
        g = t.group(name, parent)
        put_text(t, g, "txt", text8(self.source))
        t.value(g, "hj", i32(self.hj), 4, False)
        t.value(g, "vj", i32(self.vj), 4, False)
        t.value(g, "ww", flag(self.wrap), 1, False)
        t.value(g, "dl", flag(self.leader), 1, False)
        t.value(g, "col", u32(self.colour), 4, False)
        t.value(g, "mar", i32(self.margin), 4, False)
        t.value(g, "fnt", self.font, 4, False)
        t.value(g, "ang", i32(self.angle), 4, False)


class Obj:
    """A label object: its class id, rectangle (left, top, right, bottom),
    show condition, and the writers of its levels from the base outwards."""

    def __init__(self, class_id, rect, levels, frame=False, condition=None):
        self.class_id, self.rect, self.levels = class_id, rect, levels
        self.frame, self.condition = frame, condition

    def write(self, t, parent, name):
        chain = [t.group(name, parent)]
        for _ in self.levels:
            chain.append(t.group(name, chain[-1]))
        base = chain[-1]
        t.value(base, "rec", struct.pack("<4i", *self.rect), 4, True)
        t.value(base, "id", i32(self.class_id), 4, False)
        t.value(base, "scn", flag(self.condition is not None), 1, False)
        put_text(t, base, "cva", text8(self.condition or ""))
        t.value(base, "fra", flag(self.frame), 1, False)
        t.value(base, "lck", flag(False), 1, False)
        t.value(base, "grp", i32(0), 4, True)
        for level, writer in zip(reversed(chain[:-1]), self.levels):
            writer(t, level)


def frame_level(t, g):
    pic = t.group("pic", g)
    put_text(t, pic, "ifn", text16(""))
    t.value(pic, "til", flag(False), 1, False)
    t.value(g, "bco", u32(WHITE), 4, False)


def front_frame():
    w, h = FRONT_SIZE
    return Obj(1, (0, 0, w, -h), [frame_level, lambda t, g: t.value(g, "ds", flag(False), 1,
                                                                         False)], frame=True)


def back_frame():
    w, h = BACK_SIZE
    return Obj(2, (0, 0, w, -h), [frame_level, lambda t, g: t.value(g, "siz", i32(SPINE), 4,
                                                                         False)], frame=True)


def disc_frame():
    return Obj(3, (0, 0, DISC_DIAMETER, -DISC_DIAMETER), [frame_level, lambda t, g: None],
               frame=True)


def box(rect, style, background=None, border=None, thickness=3, condition=None):
    def w(t, g):
        style.write(t, g, "txt")
        t.value(g, "dbr", flag(border is not None), 1, False)
        t.value(g, "rco", flag(False), 1, False)
        t.value(g, "bth", i32(thickness), 4, False)
        t.value(g, "bco", u32(border if border is not None else INK), 4, False)
        t.value(g, "csi", i32(5), 4, False)
        t.value(g, "dbk", flag(background is not None), 1, False)
        t.value(g, "bac", u32(background if background is not None else WHITE), 4, False)
    return Obj(100, rect, [w], condition=condition)


def track_list(rect, line, extra=None):
    def w(t, g):
        line.write(t, g, "txt")
        (extra or Style("")).write(t, g, "txx")
        t.value(g, "dbr", flag(False), 1, False)
        t.value(g, "rco", flag(False), 1, False)
        t.value(g, "bth", i32(1), 4, False)
        t.value(g, "bco", u32(INK), 4, False)
        t.value(g, "csi", i32(5), 4, False)
        t.value(g, "ftr", i32(1), 4, False)
        t.value(g, "ltr", i32(99), 4, False)
        t.value(g, "dbk", flag(False), 1, False)
        t.value(g, "bac", u32(WHITE), 4, False)
    return Obj(104, rect, [w])


def ring(cx, cy, r, colour, thickness, fill=None):
    """A circle around (cx, cy) of radius r; thickness in tenths of a mm."""
    def w(t, g):
        t.value(g, "dbr", flag(True), 1, False)
        t.value(g, "bth", i32(thickness), 4, False)
        t.value(g, "bco", u32(colour), 4, False)
        t.value(g, "dbk", flag(fill is not None), 1, False)
        t.value(g, "bac", u32(fill if fill is not None else WHITE), 4, False)
    return Obj(102, (cx - r, cy + r, cx + r, cy - r), [w])


def line(x1, y1, x2, y2, colour, thickness):
    def w(t, g):
        t.value(g, "bth", i32(thickness), 4, False)
        t.value(g, "bco", u32(colour), 4, False)
    return Obj(103, (x1, y1, x2, y2), [w])


# --- The parts every design shares --------------------------------------------------------------

def front(accent, tint, subtitle):
    """A tinted band with the title, the subtitle below it, and a drawn disc
    in the accent colour."""
    w, h = FRONT_SIZE
    cx, cy = w // 2, -9300
    return [front_frame(),
            box((0, 0, w, -5000), Style("%CdTitle%", 9, bold=True, margin=60), background=tint),
            line(1500, -5000, w - 1500, -5000, accent, 6),
            box((600, -5500, w - 600, -6900), Style(subtitle, 5.5, colour=GREY)),
            ring(cx, cy, 2200, accent, 6),
            ring(cx, cy, 1500, tint, 4, fill=tint),
            ring(cx, cy, 700, accent, 6)]


def spines(accent):
    """Both spines: the title in white on the accent colour."""
    w, h = BACK_SIZE
    style = Style("%CdTitle%", 3.4, bold=True, colour=WHITE, wrap=False, margin=5, angle=900)
    return [box((0, 0, SPINE, -h), style, background=accent),
            box((w - SPINE, 0, w, -h), style, background=accent)]


def back_heading(tint):
    w = BACK_SIZE[0]
    return [box((SPINE, 0, w - SPINE, -1700), Style("%CdTitle%", 5.5, bold=True, margin=30),
                background=tint),
            box((SPINE + 400, -1750, w - SPINE - 400, -2550),
                Style("%Performer%", 3.8, colour=GREY))]


def tracks(top, bottom, accent, mm=3.3):
    w = BACK_SIZE[0]
    return [track_list((SPINE + 900, top, w - SPINE - 900, bottom),
                       Style(mm=mm, face="Times New Roman", hj=LEFT, vj=TOP, wrap=False,
                             leader=True, margin=0)),
            line(SPINE + 900, bottom - 150, w - SPINE - 900, bottom - 150, accent, 3),
            box((SPINE + 900, bottom - 250, w - SPINE - 900, bottom - 950),
                Style("Total time  %CdTime%", 3, hj=RIGHT, colour=GREY, wrap=False, margin=0),
                condition="%CdTime%")]


def file_list(rect, title_top, mm=2.8):
    return [box((rect[0], title_top, rect[2], title_top - 600),
                Style("Files: %nFiles%", 3.2, bold=True, hj=LEFT, wrap=False, margin=0),
                condition="%nFiles%"),
            box(rect, Style("%RootFiles%", mm, face="Courier New", hj=LEFT, vj=TOP, margin=0))]


def disc(accent, subtitle, below):
    """Title and subtitle above the hole, `below` under it, rings at the
    edge and around the hole area; every text box lies inside the disc and
    outside the hole area."""
    r = DISC_DIAMETER // 2
    c = r

    def across(dy_top, dy_bottom, margin=300):
        """A box between two heights above (+) or below (-) the centre, as
        wide as the disc allows at its farther edge."""
        far = max(abs(dy_top), abs(dy_bottom))
        half = int(math.sqrt(r * r - far * far)) - margin
        return (c - half, -(c - dy_top), c + half, -(c - dy_bottom))

    objects = [disc_frame(),
               ring(c, -c, r - 250, accent, 8),
               ring(c, -c, HOLE_AREA // 2 + 250, accent, 4),
               box(across(4300, 2900), Style("%CdTitle%", 5.5, bold=True)),
               box(across(2850, 2300), Style(subtitle, 4, colour=GREY))]
    objects.append(box(across(-2300, -3300), below))
    return objects


# --- The designs --------------------------------------------------------------------------------

def audio_design():
    accent, tint = rgb(0, 96, 128), rgb(222, 236, 242)
    w, h = BACK_SIZE
    back = [back_frame()] + spines(accent) + back_heading(tint) + tracks(-2900, -10500, accent)
    below = Style("%nTrk% tracks  \xb7  %CdTime%", 3.2, colour=GREY, wrap=False)
    return (front(accent, tint, "%Performer%"), back, disc(accent, "%Performer%", below))


def audio_data_design():
    accent, tint = rgb(40, 112, 56), rgb(226, 240, 228)
    w, h = BACK_SIZE
    back = ([back_frame()] + spines(accent) + back_heading(tint) +
            tracks(-2800, -7200, accent, mm=3.0) +
            file_list((SPINE + 900, -8800, w - SPINE - 900, -11650), -8200, mm=2.5))
    below = Style("Audio and data  \xb7  %CdTime%", 3.2, colour=GREY, wrap=False)
    return (front(accent, tint, "%Performer%"), back, disc(accent, "%Performer%", below))


def data_design():
    accent, tint = rgb(150, 52, 32), rgb(246, 232, 226)
    w, h = BACK_SIZE
    back = ([back_frame()] + spines(accent) +
            [box((SPINE, 0, w - SPINE, -1700), Style("%CdTitle%", 5.5, bold=True, margin=30),
                 background=tint),
             box((SPINE + 400, -1750, w - SPINE - 400, -2550),
                 Style("%Date%", 3.8, colour=GREY))] +
            file_list((SPINE + 900, -3700, w - SPINE - 900, -11300), -3000, mm=3.2))
    below = Style("Files: %nFiles%", 3.2, colour=GREY, wrap=False)
    return (front(accent, tint, "%Date%"), back, disc(accent, "%Date%", below))


TEMPLATES = {
    os.path.join("Audio", "Jewel case.lab"): audio_design,
    os.path.join("AudioData", "Enhanced CD.lab"): audio_data_design,
    os.path.join("Data", "Data disc.lab"): data_design,
}


# --- The file -----------------------------------------------------------------------------------

def unit(t, parent, name, kind, objects, label, second):
    g = t.group(name, parent)
    obj = t.group("obj", g)
    t.value(obj, "Siz", i32(len(objects)), 4, False)
    for i, o in enumerate(objects):
        suffix = str(i) if i else ""
        t.value(obj, "ID" + suffix, i32(o.class_id), 4, False)
        o.write(t, obj, "E" + suffix)
    t.value(g, "gid", i32(0), 4, False)
    # A4, one label at the page's default place.
    layout_group(t, t.group("pla", g), paper=size(2100, 2970), label=size(*label),
                 second=size(*second), offsets=positions([(200, 200)]), kind=kind,
                 landscape=False, two_page=False)


def options(t, parent):
    g = t.group("opt", parent)
    t.value(g, "gri", flag(False), 1, False)
    t.value(g, "gsg", size(5, 5), 4, True)
    for tag, value in (("sru", True), ("sgr", True), ("sob", True), ("mfr", True),
                       ("pmr", True), ("pfr", False), ("cod", False)):
        t.value(g, tag, flag(value), 1, False)
    t.value(g, "snr", i32(0), 4, False)


def no_variables(t, parent):
    g = t.group("uva", parent)
    put_text(t, t.group("bas", g), "ofn", text16(""))
    t.value(t.group("itm", g), "Siz", i32(0), 4, False)
    sty = t.group("sty", g)
    for tag, value in (("dat", 200), ("tim", 300), ("tid", 2), ("tsi", 2), ("trt", 100),
                       ("snr", 1)):
        t.value(sty, tag, i32(value), 4, False)
    t.value(t.group("grp", g), "Siz", i32(0), 4, False)


def label_file(design):
    front_objects, back_objects, disc_objects = design()
    t = Tree(SIGNATURE)
    cda = t.group("cda", t.root)
    unit(t, cda, "cdf", FRONT, front_objects, (1205, 1195), (0, 0))
    unit(t, cda, "cdb", BACK, back_objects, (1380, 1178), (SPINE // 10, 0))
    unit(t, cda, "cdd", DISC, disc_objects, (DISC_DIAMETER // 10, HOLE_AREA // 10), (0, 0))
    options(t, cda)
    no_variables(t, cda)
    return t.bytes()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, design in TEMPLATES.items():
        path = os.path.join(sys.argv[1], name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = label_file(design)
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
