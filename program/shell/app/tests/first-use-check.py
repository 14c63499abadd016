#!/usr/bin/env python3
"""The print of the first-use walk outside Wine: ghostscript renders the front
that AppTests printed to the PostScript test printer (front.ps), and the
label's rectangle on the page must lie where the page layout puts it
(expected.txt: left, top, width and height in millimetres from the sheet's
top-left corner) within 0.2 mm on each edge.

An edge is found from outside inwards: the first row (or column) of pixels,
within 3 mm of where it should be, whose middle stretch along the label is
mostly ink. The frame's outline or a background that fills the label gives
it; crop marks, which stay outside the label's stretch, do not.

Usage: first-use-check.py FOLDER
"""
import importlib.util
import os
import subprocess
import sys

DPI = 300
TOLERANCE_MM = 0.2
SEARCH_MM = 3.0
INK = 160        # brightness (of 255) below which a pixel is ink
FILLED = 0.8     # share of the middle stretch that makes an edge


def load_print_check():
    """The label tests' print check reads ghostscript's BMPs; one reader serves both."""
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "..", "..", "label", "tests", "print-check.py")
    spec = importlib.util.spec_from_file_location("print_check", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def read_bmp(path):
    width, height, rows = load_print_check().read_bmp(path)
    ink = [bytes(1 if (299 * line[3 * x + 2] + 587 * line[3 * x + 1] + 114 * line[3 * x]) // 1000 < INK
                 else 0 for x in range(width)) for line in rows]
    return width, height, ink


def mm_to_px(mm):
    return mm * DPI / 25.4


def find_edge(ink, width, height, horizontal, expected, span, step):
    """The first line from outside (step +1 from above or the left, -1 from
    below or the right) whose middle stretch is mostly ink, or None."""
    reach = int(round(mm_to_px(SEARCH_MM)))
    start = int(round(expected)) - step * reach
    a, b = span
    a, b = int(a + (b - a) * 0.15), int(b - (b - a) * 0.15)
    for i in range(2 * reach + 1):
        line = start + step * i
        if horizontal:
            if not 0 <= line < height:
                continue
            count = sum(ink[line][max(a, 0):min(b, width)])
        else:
            if not 0 <= line < width:
                continue
            count = sum(ink[y][line] for y in range(max(a, 0), min(b, height)))
        if count >= FILLED * (b - a):
            return line
    return None


def main():
    folder = sys.argv[1]
    postscript = os.path.join(folder, "front.ps")
    if not os.path.exists(postscript):
        print("first-use-check: %s missing (AppTests writes it)" % postscript)
        return 1
    left, top, width_mm, height_mm = map(float, open(os.path.join(folder, "expected.txt")).read().split())
    page = os.path.join(folder, "front.bmp")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bmp16m",
                    "-r%d" % DPI, "-sOutputFile=" + page, postscript], check=True)
    width, height, ink = read_bmp(page)
    x0, y0 = mm_to_px(left), mm_to_px(top)
    x1, y1 = mm_to_px(left + width_mm), mm_to_px(top + height_mm)
    found = {
        "top": find_edge(ink, width, height, True, y0, (x0, x1), 1),
        "bottom": find_edge(ink, width, height, True, y1, (x0, x1), -1),
        "left": find_edge(ink, width, height, False, x0, (y0, y1), 1),
        "right": find_edge(ink, width, height, False, x1, (y0, y1), -1),
    }
    # A found line is the pixel row inside the edge: the far edges end one
    # pixel further.
    where = {"top": y0, "bottom": y1, "left": x0, "right": x1}
    failed = 0
    for edge in ("left", "top", "right", "bottom"):
        line = found[edge]
        if line is None:
            print("first-use-check: no %s edge within %.1f mm of %.2f mm" %
                  (edge, SEARCH_MM, where[edge] * 25.4 / DPI))
            failed += 1
            continue
        measured = line + (1 if edge in ("right", "bottom") else 0)
        off = (measured - where[edge]) * 25.4 / DPI
        print("first-use-check: %s edge at %.2f mm, layout %.2f mm (%+.2f mm)" %
              (edge, measured * 25.4 / DPI, where[edge] * 25.4 / DPI, off))
        if abs(off) > TOLERANCE_MM:
            failed += 1
    if not failed:
        print("first-use-check: the printed front is %.2f x %.2f mm at (%.2f, %.2f) mm as laid out"
              % (width_mm, height_mm, left, top))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
