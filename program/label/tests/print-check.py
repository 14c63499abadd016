#!/usr/bin/env python3
"""The print check outside Wine: ghostscript renders the label units that
LabelTests printed to the PostScript test printer (units.ps), and every probe
across an object edge (probes.txt) must find the edge within 1 pixel of where
the memory DC drawing (memory.bmp) has it. The rendering, cut to the memory
drawing's area, is kept as ghostscript.bmp for LabelDrawShowcase.

Usage: print-check.py FOLDER
"""
import os
import struct
import subprocess
import sys

# A change of brightness this large (of 255) along a probe is an edge.
EDGE = 48


def read_bmp(path):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24:
        raise ValueError("%s: %d bits per pixel, 24 expected" % (path, bits))
    stride = (width * 3 + 3) & ~3
    top_down = height < 0
    height = abs(height)
    rows = []
    for y in range(height):
        row = y if top_down else height - 1 - y
        start = offset + row * stride
        rows.append(data[start:start + width * 3])
    return width, height, rows


def write_bmp(path, width, height, rows):
    stride = (width * 3 + 3) & ~3
    pad = bytes(stride - width * 3)
    body = b"".join(rows[height - 1 - y] + pad for y in range(height))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def brightness(rows, x, y):
    b, g, r = rows[y][3 * x:3 * x + 3]
    return (299 * r + 587 * g + 114 * b) // 1000


def first_edge(rows, width, height, probe):
    x, y, dx, dy, length = probe
    if not (0 <= x < width and 0 <= y < height):
        return None
    start = brightness(rows, x, y)
    for step in range(1, length + 1):
        px, py = x + dx * step, y + dy * step
        if not (0 <= px < width and 0 <= py < height):
            return None
        if abs(brightness(rows, px, py) - start) >= EDGE:
            return step
    return None


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else ""
    probes_file = os.path.join(folder, "probes.txt")
    if not os.path.isfile(probes_file):
        print("print-check: no probes in %s (LabelTests writes them)" % folder)
        return 1
    lines = open(probes_file).read().split("\n")
    head = lines[0].split()
    dpi, offset_x, offset_y = int(head[1]), int(head[3]), int(head[4])
    probes = [tuple(int(v) for v in line.split()[1:]) for line in lines[1:] if line.startswith("probe")]

    rendered = os.path.join(folder, "page.bmp")
    subprocess.run(["gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bmp16m",
                    "-r%d" % dpi, "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1",
                    "-sOutputFile=" + rendered, os.path.join(folder, "units.ps")], check=True)
    width, height, memory = read_bmp(os.path.join(folder, "memory.bmp"))
    page_width, page_height, page = read_bmp(rendered)
    # The printer's pixel (0, 0) is the page's (offset_x, offset_y).
    if offset_x + width > page_width or offset_y + height > page_height:
        print("print-check: the page of %d x %d does not hold the drawing" % (page_width, page_height))
        return 1
    cut = [row[3 * offset_x:3 * (offset_x + width)] for row in page[offset_y:offset_y + height]]
    write_bmp(os.path.join(folder, "ghostscript.bmp"), width, height, cut)

    compared = failed = 0
    for probe in probes:
        expected = first_edge(memory, width, height, probe)
        if expected is None:
            continue
        compared += 1
        found = first_edge(cut, width, height, probe)
        if found is None or abs(found - expected) > 1:
            failed += 1
            print("print-check: probe %s: edge at step %s in memory, %s in ghostscript's page"
                  % (probe, expected, found))
    print("print-check: %d of %d probes crossed an edge, %d off by more than 1 pixel"
          % (compared, len(probes), failed))
    return 0 if compared >= len(probes) // 2 and failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
