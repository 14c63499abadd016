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


def render(folder, name, dpi, device="bmp16m", suffix=".bmp"):
    out = os.path.join(folder, name + suffix)
    subprocess.run(["gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=" + device,
                    "-r%d" % dpi, "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1",
                    "-sOutputFile=" + out, os.path.join(folder, name + ".ps")], check=True)
    return out


def dark(rows, x, y):
    return brightness(rows, x, y) < 128


def first_dark(rows, width, height, x, y, dx, dy):
    """The first dark pixel from (x, y) on, one step (dx, dy) at a time."""
    while 0 <= x < width and 0 <= y < height:
        if dark(rows, x, y):
            return x, y
        x, y = x + dx, y + dy
    return None


def dark_run(rows, width, height, x, y, dx, dy, gap):
    """From (x, y) in the direction (dx, dy): where the first dark run within
    gap pixels starts and ends (distances from (x, y)), or None."""
    start = None
    for step in range(gap):
        px, py = x + dx * step, y + dy * step
        if not (0 <= px < width and 0 <= py < height):
            break
        if dark(rows, px, py):
            if start is None:
                start = step
            end = step
        elif start is not None:
            return start, end
    return None if start is None else (start, end)


def check_pages(folder):
    """The failures of the measured pages, one text each."""
    facts = os.path.join(folder, "pages.txt")
    if not os.path.isfile(facts):
        return ["no printed pages in %s (LabelTests writes them)" % folder]
    words = open(facts).read().split()
    dpi, corner_x, corner_y = int(words[1]), int(words[3]), int(words[4])
    px = lambda mm: mm * dpi / 25.4
    failures = []

    def near(what, found, expected):
        if found is None or abs(found - expected) > 1:
            failures.append("%s at %s, %.1f expected" % (what, found, expected))

    render(folder, "front", dpi, "png16m", ".png")
    width, height, page = read_bmp(render(folder, "front", dpi))
    x0, y0 = corner_x + px(19), corner_y + px(20.5)
    # The frame's left edge on a row 10 mm into the label, its top edge on a
    # column 10 mm in: nothing else lies before them.
    left = first_dark(page, width, height, 0, round(y0 + px(10)), 1, 0)
    top = first_dark(page, width, height, round(x0 + px(10)), 0, 0, 1)
    near("the frame's left edge", left and left[0], x0)
    near("the frame's top edge", top and top[1], y0)
    if left and top:
        # The whole width printed: the top edge still there 115 mm along
        # (the front is 120.5 mm wide).
        along = round(left[0] + px(115))
        if not any(dark(page, along, top[1] + k) for k in (-1, 0, 1)):
            failures.append("the frame's top edge stops before 115 mm")
        # Crop marks: from the corner outwards, left along the top edge and
        # up along the left edge, 3 to 8 mm away.
        for name, dx, dy in (("left", -1, 0), ("upper", 0, -1)):
            run = dark_run(page, width, height, left[0] + dx, top[1] + dy, dx, dy, round(px(12)))
            near("the %s crop mark's near end" % name, run and run[0] + 1, px(3))
            near("the %s crop mark's far end" % name, run and run[1] + 1, px(8))

    render(folder, "cross", dpi, "png16m", ".png")
    width, height, page = read_bmp(render(folder, "cross", dpi))
    cx, cy = corner_x + px(70), corner_y + px(70)
    # Clear of the note above the cross: the horizontal bar met on a column
    # 10 mm right of the centre, the vertical one on a row 10 mm below it.
    bar = first_dark(page, width, height, round(cx + px(10)), round(cy - px(15)), 0, 1)
    post = first_dark(page, width, height, round(cx - px(15)), round(cy + px(10)), 1, 0)
    near("the cross's horizontal bar", bar and bar[1], cy)
    near("the cross's vertical bar", post and post[0], cx)
    for failure in failures:
        print("print-check: " + failure)
    print("print-check: the front's frame, crop marks and the cross measured, %d off"
          % len(failures))
    return failures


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
    page_failures = check_pages(folder)
    return 0 if compared >= len(probes) // 2 and failed == 0 and not page_failures else 1


if __name__ == "__main__":
    sys.exit(main())
