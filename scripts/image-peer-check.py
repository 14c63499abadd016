#!/usr/bin/env python3
"""Peer check of the image library's writers and readers: decodes every raster
file that PictrelTests left (with the PPM of the pixels it expects beside it)
with ImageMagick's convert, outside Wine, and compares pixel by pixel: exactly
for the lossless formats, within 1 per channel for JPEG (whose PPM holds our
own decoding of the same file). The files it saved check the writers; the
outside files it read (named read-*, such as odd-width RLE and tiled TIFF),
with its own decoding as their PPM, check the readers. Usage:
image-peer-check.py FOLDER"""
import os
import subprocess
import sys

RASTER = {".bmp", ".png", ".jpg", ".tif", ".pcx", ".tga", ".psd"}
# The outside files the readers must read as ImageMagick does.
READ = {"read-program-image-bmp-rle8-odd-width.bmp", "read-program-image-tiff-tiled.tif"}


def indexed_psd(path):
    """ImageMagick 6 reads no indexed PSD, not even one it wrote itself."""
    head = open(path, "rb").read(26)
    return head[:4] == b"8BPS" and head[24:26] == b"\0\2"


def read_ppm(data):
    """The width, height and 8-bit RGB samples of a binary PPM."""
    fields, at = [], 2
    if data[:2] != b"P6":
        raise ValueError("not a binary PPM")
    while len(fields) < 3:
        while data[at : at + 1].isspace():
            at += 1
        if data[at : at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(int(data[at:end]))
        at = end
    at += 1
    width, height, most = fields
    count = width * height * 3
    if most < 256:
        samples = data[at : at + count]
    else:
        samples = bytes(data[at + 2 * i] for i in range(count))  # high bytes
    if len(samples) != count:
        raise ValueError("PPM cut short")
    return width, height, samples


def main():
    folder = sys.argv[1]
    names = sorted(n for n in os.listdir(folder) if os.path.splitext(n)[1].lower() in RASTER)
    if not names:
        print(f"image peer check: no saved files in {folder}")
        return 1
    failed = skipped = 0
    for name in sorted(READ - set(names)):
        print(f"image peer check: {name} was not left by the tests")
        failed += 1
    for name in names:
        path = os.path.join(folder, name)
        if indexed_psd(path):
            skipped += 1
            continue
        want = read_ppm(open(path + ".ppm", "rb").read())
        run = subprocess.run(["convert", path, "ppm:-"], capture_output=True)
        if run.returncode != 0:
            print(f"image peer check: convert could not read {name}: {run.stderr.decode().strip()}")
            failed += 1
            continue
        got = read_ppm(run.stdout)
        tolerance = 1 if name.lower().endswith(".jpg") else 0
        if got[:2] != want[:2]:
            print(f"image peer check: {name} is {got[0]} x {got[1]} for {want[0]} x {want[1]}")
            failed += 1
            continue
        worst = max(abs(a - b) for a, b in zip(got[2], want[2]))
        if worst > tolerance:
            at = next(i for i, (a, b) in enumerate(zip(got[2], want[2])) if abs(a - b) > tolerance)
            pixel = at // 3
            print(f"image peer check: {name} differs by {worst} (first at pixel "
                  f"{pixel % got[0]}, {pixel // got[0]})")
            failed += 1
    checked = len(names) - skipped
    read = sum(1 for n in names if n.startswith("read-"))
    print(f"image peer check: {checked - failed} of {checked} files agree with ImageMagick, "
          f"{read} of them read by the library ({skipped} indexed PSD files skipped: "
          f"ImageMagick 6 does not read them)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
