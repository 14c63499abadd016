#!/usr/bin/env python3
"""Writes the printer calibration fixtures from the tagged format's rules
(the tree writer of make_layout_presets.py), apart from the library.

A calibration file: type "PrinterCalibration"; group "sta" with the group
"cal" ("Siz", a 32-bit count, then the entries "E", "E1", ...) and then
"icu", the current index (32-bit). An entry holds "drv", "dev" and "out"
(8-bit texts with their NUL, small), "pos" (8 raw bytes, small: x and y as
32-bit little-endian numbers, tenths of a millimetre) and "lan" (one
unsigned byte, 1 for landscape).

Usage: make_calibration_files.py   (writes beside itself)
"""
import struct

from make_layout_presets import Tree, write


def text8(s):
    return s.encode("latin-1") + b"\0"


def entry(t, cal, index, drv=b"winspool\0", dev=b"Laser\0", out=b"LPT1:\0",
          pos=struct.pack("<ii", 1, 2), lan=b"\0", leave=()):
    e = t.group("E" if index == 0 else "E%d" % index, cal)
    values = [("drv", drv, 4, False), ("dev", dev, 4, False), ("out", out, 4, False),
              ("pos", pos, 4, False), ("lan", lan, 1, False)]
    for name, data, alignment, big in values:
        if name not in leave:
            # An empty value is written big: a small size of 0 means big.
            t.value(e, name, data, alignment, big or len(data) == 0)


def calibration(entries, count=None, current=0, type_name=b"PrinterCalibration"):
    """entries: a list of keyword sets for entry(), in order."""
    t = Tree(type_name)
    sta = t.group("sta", t.root)
    cal = t.group("cal", sta)
    t.value(cal, "Siz", struct.pack("<i", len(entries) if count is None else count), 4, False)
    for index, values in enumerate(entries):
        entry(t, cal, index, **values)
    t.value(sta, "icu", struct.pack("<i", current), 4, False)
    return t.bytes()


# The sound entry of the damaged files: winspool, Laser, LPT1:, (1, 2), portrait.
GOOD = {}


def main():
    golden = calibration([
        dict(drv=text8("winspool"), dev=text8("Laser"), out=text8("LPT1:"),
             pos=struct.pack("<ii", 10, -5), lan=b"\0"),
        dict(drv=text8(""), dev=text8("Ink"), out=text8("FILE:"),
             pos=struct.pack("<ii", -3, 4), lan=b"\1"),
    ], current=1)
    write("calibration.dat", golden)

    # Each holds one sound entry and then the damage: reading keeps the
    # sound entry and stops.
    second = {
        "entry-pos-7-bytes.dat": dict(pos=b"1234567"),
        "entry-pos-9-bytes.dat": dict(pos=b"123456789"),
        "entry-dev-without-nul.dat": dict(dev=b"abc"),
        "entry-drv-empty-value.dat": dict(drv=b""),
        "entry-out-text-after-nul.dat": dict(out=b"LPT\0x\0"),
        "entry-missing-out.dat": dict(leave=("out",)),
        "entry-missing-pos.dat": dict(leave=("pos",)),
        "entry-lan-4-bytes.dat": dict(lan=b"\1\0\0\0"),
    }
    for name, values in second.items():
        write("calibration-bad/" + name, calibration([GOOD, values], current=2))
    # "Siz" promises more entries than the file holds.
    write("calibration-bad/entry-count-beyond.dat", calibration([GOOD], count=0x7FFFFFFF))
    # Whole-file damage: nothing is read.
    sound = calibration([GOOD, GOOD])
    bad_crc = bytearray(sound)
    bad_crc[4] ^= 0x01
    write("calibration-bad/file-bad-crc.dat", bytes(bad_crc))
    write("calibration-bad/file-truncated.dat", sound[:len(sound) - 8])
    write("calibration-bad/file-other-type.dat",
          calibration([GOOD], type_name=b"PrinterCalibratioN"))
    write("calibration-bad/file-header-only.dat", sound[:12])


if __name__ == "__main__":
    main()
