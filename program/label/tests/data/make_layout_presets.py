#!/usr/bin/env python3
"""Writes the page-layout preset fixtures from the tagged format's rules.

Written apart from the library, so that the tests compare the library's
reader and writer with the format as documented, not with themselves,
through the tree writer the shipped templates are made with
(program/label/templates/label_tree.py).

Usage: make_layout_presets.py   (writes beside itself)
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "templates"))
from label_tree import Tree, layout_group, positions, size  # noqa: E402


def layout(type_name=b"LabelPageLayout", ofn="", paper=size(2100, 2970),
           label=size(1380, 1178), second=size(65, 0), offsets=None, kind=1,
           landscape=True, two_page=False):
    t = Tree(type_name)
    layout_group(t, t.group("pre", t.root), ofn, paper, label, second, offsets, kind,
                 landscape, two_page)
    return t.bytes()


def write(name, data):
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as f:
        f.write(data)


def main():
    good = layout()
    write("back.lpl", good)
    write("disc.lpl", layout(label=size(1170, 380), second=size(0, 0), kind=2,
                             landscape=False, two_page=True,
                             offsets=positions([(150, 150)])))
    write("damaged/other-kind.lpl", layout(type_name=b"LabelPageLayouT"))
    bad_crc = bytearray(good)
    bad_crc[4] ^= 0x01
    write("damaged/bad-crc.lpl", bytes(bad_crc))
    write("damaged/truncated.lpl", good[:len(good) - 8])
    # Well-formed files whose values lie: they load, the lying values are
    # left out.
    write("damaged/lying-count.lpl",
          layout(offsets=positions([(1, 2), (3, 4), (5, 6)], count=0x20000000)))
    write("damaged/short-count.lpl", layout(offsets=struct.pack("<I", 2) + size(7, 8)))
    write("damaged/no-area.lpl", layout(paper=size(0, 2970), label=size(-1380, 1178),
                                        second=size(-65, 0)))
    write("damaged/short-sizes.lpl", layout(paper=b"\x01\x02\x03\x04", label=size(10, 20) + b"\0",
                                            second=b""))


if __name__ == "__main__":
    main()
