#!/usr/bin/env python3
"""The print check outside Wine: ghostscript renders the label units that
LabelTests printed to the PostScript test printer (units.ps), and every probe
across an object edge (probes.txt) must find the edge within 1 pixel of where
the memory DC drawing (memory.bmp) has it. The rendering, cut to the memory
drawing's area, is kept as ghostscript.bmp for LabelDrawShowcase. The printed
front and cross (pages.txt) and the back and the disc of both test printers
(units.txt) are measured on their own pages; each page is also kept as a PNG
to look at.

Usage: print-check.py FOLDER
"""
import math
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


def line_centre(rows, width, height, x, y, dx, dy):
    """Where the first line met from (x, y) in the direction (dx, dy) has its
    middle, as a distance along that direction in pixels from (x, y) (pixel
    i covers i to i + 1), or None."""
    step = 0
    first = None
    while 0 <= x < width and 0 <= y < height:
        if dark(rows, x, y):
            if first is None:
                first = step
        elif first is not None:
            break
        x, y, step = x + dx, y + dy, step + 1
    if first is None:
        return None
    return (first + step) / 2.0


def measure_back(page, width, height, fact, px, tol):
    """The failures of a printed back: its four sides along their length,
    its outer size, its place and its two spines."""
    failures = []
    name, dpi = fact["name"], fact["dpi"]
    x0, y0 = fact["x0"], fact["y0"]
    x1, y1 = x0 + px(fact["width"]), y0 + px(fact["height"])
    row, column = round((y0 + y1) / 2), round(x0 + (x1 - x0) * 0.3)
    # The lines' middles in page pixels: from the page's edges inwards.
    left = line_centre(page, width, height, 0, row, 1, 0)
    right = line_centre(page, width, height, width - 1, row, -1, 0)
    top = line_centre(page, width, height, column, 0, 0, 1)
    bottom = line_centre(page, width, height, column, height - 1, 0, -1)
    if None in (left, right, top, bottom):
        return ["%s: an outer side is missing (left %s, right %s, top %s, bottom %s)"
                % (name, left, right, top, bottom)]
    right, bottom = width - right, height - bottom

    def within(what, found, expected):
        if found is None or abs(found - expected) > tol:
            failures.append("%s: %s %s, %.2f mm expected" % (
                name, what, "missing" if found is None else "%.2f mm" % (found * 25.4 / dpi),
                expected * 25.4 / dpi))

    within("the left edge at", left, x0)
    within("the top edge at", top, y0)
    within("the width", right - left, x1 - x0)
    within("the height", bottom - top, y1 - y0)
    # The spines: the next lines in from the left and the right side.
    clear = int(left) + 2
    near = line_centre(page, width, height, clear, row, 1, 0)
    within("the left spine", near is not None and near + clear - left or None, px(fact["inner"]))
    clear = int(right) - 2
    far = line_centre(page, width, height, clear, row, -1, 0)
    within("the right spine", far is not None and right - (clear + 1 - far) or None,
           px(fact["inner"]))
    # Ink along every side, a sample each millimetre clear of the corners.
    reach = int(tol) + 2
    step = px(100)
    for side, fixed, start, end, horizontal in (
            ("top", top, left, right, True), ("bottom", bottom, left, right, True),
            ("left", left, top, bottom, False), ("right", right, top, bottom, False)):
        missing = 0
        along = start + step
        while along < end - step:
            if not any(dark(page, round(along), int(fixed) + k) if horizontal
                       else dark(page, int(fixed) + k, round(along))
                       for k in range(-reach, reach + 1)):
                missing += 1
            along += step
        if missing:
            failures.append("%s: the %s side lacks ink at %d millimetres" % (name, side, missing))
    return failures


def measure_disc(page, width, height, fact, px, tol):
    """The failures of a printed disc: its rim and its hole all round, its
    outer size, its place and its hole's size."""
    failures = []
    name, dpi = fact["name"], fact["dpi"]
    diameter = px(fact["width"])
    hole = diameter - 2 * px(fact["inner"])
    cx, cy = fact["x0"] + diameter / 2, fact["y0"] + diameter / 2
    row, column = round(cy), round(cx)

    def within(what, found, expected, slack=0.0):
        if found is None or abs(found - expected) > tol + slack:
            failures.append("%s: %s %s, %.2f mm expected" % (
                name, what, "missing" if found is None else "%.2f mm" % (found * 25.4 / dpi),
                expected * 25.4 / dpi))

    left = line_centre(page, width, height, 0, row, 1, 0)
    right = line_centre(page, width, height, width - 1, row, -1, 0)
    top = line_centre(page, width, height, column, 0, 0, 1)
    bottom = line_centre(page, width, height, column, height - 1, 0, -1)
    if None in (left, right, top, bottom):
        return ["%s: the rim is missing (left %s, right %s, top %s, bottom %s)"
                % (name, left, right, top, bottom)]
    right, bottom = width - right, height - bottom
    within("the width", right - left, diameter)
    within("the height", bottom - top, diameter)
    within("the left edge at", left, cx - diameter / 2)
    within("the top edge at", top, cy - diameter / 2)
    hole_left = line_centre(page, width, height, column, row, -1, 0)
    hole_right = line_centre(page, width, height, column, row, 1, 0)
    # From the middle pixel's right edge leftwards and its left edge
    # rightwards: one pixel counted twice.
    within("the hole", hole_left is not None and hole_right is not None
           and hole_left + hole_right - 1 or None, hole)
    # The hole's edge and the rim met on every ray from the centre, each
    # where its circle lies (a pixel more of slack for the ray's steps).
    lost_rim = lost_hole = 0
    for degree in range(0, 360, 3):
        dx, dy = math.cos(math.radians(degree)), math.sin(math.radians(degree))
        radii = []
        inside = False
        r = 0.0
        while r < diameter / 2 + 4 * tol and len(radii) < 4:
            x, y = round(cx + r * dx), round(cy + r * dy)
            # A thin circle's pixels touch only at their corners in places:
            # its four neighbours close the gaps a ray could slip through.
            now = any(dark(page, x + kx, y + ky)
                      for kx, ky in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)))
            if now != inside:
                radii.append(r)
                inside = now
            r += 0.25
        # Entering and leaving the hole's line, then the rim's.
        if len(radii) < 2 or abs((radii[0] + radii[1]) / 2 - hole / 2) > tol + 1:
            lost_hole += 1
        if len(radii) < 4 or abs((radii[2] + radii[3]) / 2 - diameter / 2) > tol + 1:
            lost_rim += 1
    if lost_rim or lost_hole:
        failures.append("%s: the rim missed on %d rays and the hole's edge on %d of 120"
                        % (name, lost_rim, lost_hole))
    return failures


def check_units(folder):
    """The failures of the back and the disc printed on each test printer
    (units.txt: where LabelTests placed them, in hundredths of a millimetre
    from the printable corner)."""
    facts = os.path.join(folder, "units.txt")
    if not os.path.isfile(facts):
        return ["no printed backs and discs in %s (LabelTests writes them)" % folder]
    failures = []
    measured = 0
    for line in open(facts).read().split("\n"):
        words = line.split()
        if len(words) < 2 or words[0] != "unit":
            continue
        fact = {"name": words[1]}
        for key, value in zip(words[2::2], words[3::2]):
            fact[key] = int(value)
        dpi = fact["dpi"]
        px = lambda hundredths, dpi=dpi: hundredths / 100.0 * dpi / 25.4
        fact["x0"] = fact["cornerx"] + px(fact["left"])
        fact["y0"] = fact["cornery"] + px(fact["top"])
        # A tenth of a millimetre at the printer's resolution.
        tol = dpi / 254.0
        render(folder, fact["name"], dpi, "png16m", ".png")
        width, height, page = read_bmp(render(folder, fact["name"], dpi))
        measure = measure_back if fact["name"].startswith("back") else measure_disc
        failures += measure(page, width, height, fact, px, tol)
        measured += 1
    for failure in failures:
        print("print-check: " + failure)
    print("print-check: %d backs and discs measured, %d off" % (measured, len(failures)))
    if measured < 4:
        failures.append("%d backs and discs printed, 4 expected" % measured)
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
    page_failures = check_pages(folder) + check_units(folder)
    return 0 if compared >= len(probes) // 2 and failed == 0 and not page_failures else 1


if __name__ == "__main__":
    sys.exit(main())
