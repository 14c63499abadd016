"""The pictures on the buttons of the tool bars: the main frame's speed-bar
commands, the label view's menu bar and the envelope control's menu bar
(16 x 16 glyphs of the English resource library, on the light grey face
that the button painter turns into the face colour and embosses for the
disabled look), and the main frame's transport buttons (strips of five
24 x 22 cells of state pattern 91 in the common resource library: normal,
down, disabled, pressed, mask).

Where the Tango icon theme (public domain; Debian's tango-icon-theme, which
scripts/setup.sh installs) has a picture a user knows, its 16 x 16 PNG is
converted (ImageMagick's convert reads it); the rest is drawn here in the
same style: the theme's palette, a dark outline, light fills. make_pictures.py
runs this; the files are committed."""
import os
import subprocess

from picture_formats import bmp_file

TANGO = "/usr/share/icons/Tango/16x16"
GLYPHS = os.path.join("..", "englishrsc", "pictures")
COMMON = "pictures"

FACE = (192, 192, 192)
# The Tango palette.
OUTLINE = (46, 52, 54)
ALU1, ALU2, ALU3, ALU4, ALU5 = (238, 238, 236), (211, 215, 207), (186, 189, 182), \
    (136, 138, 133), (85, 87, 83)
SKY1, SKY2, SKY3 = (114, 159, 207), (52, 101, 164), (32, 74, 135)
GREEN1, GREEN2, GREEN3 = (138, 226, 52), (115, 210, 22), (78, 154, 6)
RED1, RED2 = (239, 41, 41), (204, 0, 0)
BUTTER = (237, 212, 0)
WHITE = (255, 255, 255)


def tango(name):
    """The theme's 16 x 16 picture as rows of (r, g, b, a)."""
    found = [os.path.join(TANGO, kind, name + ".png") for kind in ("actions", "mimetypes")]
    found = [path for path in found if os.path.exists(path)]
    if not found:
        raise SystemExit("%s: no such picture in %s (install tango-icon-theme)" % (name, TANGO))
    path = found[0]
    raw = subprocess.run(["convert", path, "-background", "none", "-gravity", "center",
                          "-extent", "16x16", "-depth", "8", "rgba:-"],
                         check=True, capture_output=True).stdout
    if len(raw) != 16 * 16 * 4:
        raise SystemExit("%s: not a 16 x 16 picture" % path)
    return [[tuple(raw[(y * 16 + x) * 4:(y * 16 + x) * 4 + 4]) for x in range(16)]
            for y in range(16)]


class Canvas:
    """16 x 16 pixels of (r, g, b, a), transparent to start with."""

    def __init__(self, pixels=None):
        self.p = pixels or [[(0, 0, 0, 0)] * 16 for _ in range(16)]

    def set(self, x, y, colour, alpha=255):
        if 0 <= x < 16 and 0 <= y < 16:
            self.p[y][x] = colour + (alpha,)

    def fill(self, inside, colour):
        for y in range(16):
            for x in range(16):
                if inside(x, y):
                    self.set(x, y, colour)
        return self

    def rect(self, left, top, right, bottom, fill, outline=OUTLINE):
        self.fill(lambda x, y: left <= x <= right and top <= y <= bottom, outline)
        self.fill(lambda x, y: left < x < right and top < y < bottom, fill)
        return self

    def at(self, x, y):
        return self.p[y][x]


def on_face(canvas):
    """A glyph: the canvas over the face colour. No pixel of the picture
    itself may come out as the face colour, which the painter takes for the
    background."""
    def at(x, y):
        r, g, b, a = canvas.at(x, y)
        if a < 16:
            return FACE
        k = a / 255
        c = tuple(round(v * k + f * (1 - k)) for v, f in zip((r, g, b), FACE))
        return (191, 191, 191) if c == FACE else c
    return at


# --- Drawn pictures in the theme's style ---------------------------------------------------------

def arrow_pointer():
    """The select tool: a white arrow with a dark outline."""
    c = Canvas()
    body = lambda x, y: (2 <= y <= 12 and 3 <= x <= 3 + (y - 2) * 0.75 and x <= 3 + (12 - y) * 4) \
        or (10 <= y <= 14 and 6 <= x <= 8 and x - 6 <= (y - 10) * 0.6 + 1)
    for y in range(16):
        for x in range(16):
            if body(x, y):
                edge = any(not body(x + dx, y + dy)
                           for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)))
                c.set(x, y, OUTLINE if edge else WHITE)
    return c


def ring(cx, cy, r, width=1.0):
    return lambda x, y: abs(((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - r) <= width / 2


def disk(cx, cy, r):
    return lambda x, y: ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 <= r


def circle_tool():
    c = Canvas()
    c.fill(disk(7.5, 7.5, 6.6), SKY1)
    c.fill(disk(6.5, 6.0, 3.0), (160, 190, 225))
    c.fill(ring(7.5, 7.5, 6.6, 1.2), SKY3)
    return c


def line_tool():
    c = Canvas()
    for i in range(2, 14):
        c.set(i, 15 - i, OUTLINE)
        c.set(i + 1, 15 - i, ALU4)
    for x, y in ((1, 14), (2, 14), (1, 13), (14, 1), (13, 1), (14, 2)):
        c.set(x, y, SKY2)
    return c


def text_box_tool():
    c = Canvas()
    c.rect(0, 1, 15, 14, WHITE, ALU5)
    c.fill(lambda x, y: (y in (3, 4) and 3 <= x <= 12) or (7 <= x <= 8 and 3 <= y <= 12), SKY3)
    return c


def track_list_tool():
    c = Canvas()
    c.rect(0, 0, 15, 15, WHITE, ALU5)
    for row in range(4):
        y = 3 + row * 3
        c.fill(lambda x, yy: yy == y and 2 <= x <= 3, SKY3)
        c.fill(lambda x, yy: yy == y and 5 <= x <= 10 - (row % 2) * 2, OUTLINE)
        c.fill(lambda x, yy: yy == y and 12 <= x <= 13, ALU5)
    return c


def window(c, left, top, right, bottom, title=SKY2):
    c.rect(left, top, right, bottom, WHITE, OUTLINE)
    c.fill(lambda x, y: left < x < right and top < y <= top + 2, title)


def cascade():
    c = Canvas()
    window(c, 0, 0, 10, 8)
    window(c, 3, 3, 13, 11)
    window(c, 6, 7, 15, 15)
    return c


def tile_vertical():
    c = Canvas()
    window(c, 0, 1, 7, 14)
    window(c, 8, 1, 15, 14)
    return c


def tile_horizontal():
    c = Canvas()
    window(c, 0, 0, 15, 7)
    window(c, 0, 8, 15, 15)
    return c


def minimize_all():
    c = Canvas()
    for i, x in enumerate((0, 5, 10)):
        c.rect(x, 11, x + 5, 14, ALU2 if i % 2 else ALU1, OUTLINE)
        c.fill(lambda xx, y: y == 12 and x + 1 <= xx <= x + 4, SKY2)
    c.fill(lambda x, y: 6 <= x <= 9 and 2 <= y <= 5, SKY3)
    c.fill(lambda x, y: 6 <= y <= 9 and abs(x - 7.5) <= 9.5 - y, SKY3)
    return c


def tool_bar():
    c = Canvas()
    c.rect(0, 3, 15, 12, ALU2, ALU5)
    for x in (2, 7, 12):
        c.rect(x - 1, 5, x + 2, 10, WHITE, ALU4)
    c.fill(lambda x, y: x in (2, 3) and y in (7, 8), SKY2)
    c.fill(lambda x, y: x in (7, 8) and y in (7, 8), GREEN3)
    c.fill(lambda x, y: x in (12, 13) and y in (7, 8), RED2)
    return c


# 3 x 5 digits for the view memories.
DIGITS = {"1": ["010", "110", "010", "010", "111"], "2": ["111", "001", "111", "100", "111"],
          "3": ["111", "001", "011", "001", "111"], "4": ["101", "101", "111", "001", "001"],
          "5": ["111", "100", "111", "001", "111"], "6": ["111", "100", "111", "101", "111"],
          "7": ["111", "001", "010", "010", "010"], "8": ["111", "101", "111", "101", "111"]}


def view_memory(number):
    """A view with the memory's number on a badge."""
    c = Canvas()
    window(c, 0, 0, 13, 11)
    c.fill(lambda x, y: 4 <= y <= 9 and 2 <= x <= 11 and y == 9 - abs(x - 6) // 2, GREEN3)
    c.rect(9, 9, 15, 15, BUTTER, OUTLINE)
    for row, bits in enumerate(DIGITS[str(number)]):
        for col, bit in enumerate(bits):
            if bit == "1":
                c.set(11 + col, 10 + row, OUTLINE)
    return c


def magnifier(mark=None):
    """A lens of light glass with a dark rim and handle; zoom in and out
    carry a plus or a minus in the glass."""
    c = Canvas()
    c.fill(disk(6, 6, 5.2), (200, 220, 240))
    c.fill(ring(6, 6, 5.2, 1.5), OUTLINE)
    c.fill(lambda x, y: 9 <= x <= 15 and 9 <= y <= 15 and abs(x - y) <= 1 and x + y >= 19,
           ALU5)
    c.fill(lambda x, y: 11 <= x <= 15 and 11 <= y <= 15 and abs(x - y) <= 1, OUTLINE)
    if mark is not None:
        c.fill(lambda x, y: 5 <= y <= 6 and 3 <= x <= 8, OUTLINE)
        if mark == "+":
            c.fill(lambda x, y: 5 <= x <= 6 and 3 <= y <= 8, OUTLINE)
    return c


def overlay(base, mark):
    c = Canvas([row[:] for row in base.p])
    for y in range(16):
        for x in range(16):
            if mark.at(x, y)[3]:
                c.p[y][x] = mark.at(x, y)
    return c


def drop_mark():
    """A small black triangle at the bottom right: the button opens a menu."""
    c = Canvas()
    c.fill(lambda x, y: 12 <= y <= 14 and abs(x - 13) <= 14 - y, OUTLINE)
    return c


def small_arrows(cx, cy, colour):
    c = Canvas()
    c.fill(ring(cx, cy, 5.0, 1.6), colour)
    c.fill(lambda x, y: x >= cx and y <= cy - 2, (0, 0, 0))
    c.p = [[(0, 0, 0, 0) if p[:3] == (0, 0, 0) else p for p in row] for row in c.p]
    c.fill(lambda x, y: 2 <= x - cx <= 6 and abs(y - (cy - 5)) <= 6 - (x - cx), colour)
    return c


def envelope(kind):
    """The envelope control's commands: a curve on a white pane with a mark."""
    c = Canvas()
    c.rect(0, 0, 15, 15, WHITE, ALU5)
    heights = [12, 10, 7, 5, 4, 4, 5, 7, 9, 10, 10, 9, 8]
    if kind in ("invert",):
        heights = [15 - h for h in heights]
    if kind == "reverse":
        heights = heights[::-1]
    if kind == "spline":
        heights = [11, 9, 7, 6, 5, 5, 5, 6, 7, 8, 9, 10, 11]
    for i, h in enumerate(heights):
        c.set(i + 1, h, SKY3)
    points = [(1, heights[0]), (7, heights[6]), (13, heights[12])]
    for px, py in points:
        selected = kind in ("deselect", "delete", "reset") and px == 7
        colour = RED2 if selected else OUTLINE
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                c.set(px + dx, py + dy, colour)
    if kind == "delete":
        c.fill(lambda x, y: 9 <= x <= 14 and 9 <= y <= 14 and (x - y in (0,) or x + y == 23), RED2)
    if kind in ("reset", "resetall"):
        c.fill(lambda x, y: y == 13 and 2 <= x <= 13, GREEN3)
    return c


def sound():
    """Playback ran: a loudspeaker."""
    c = Canvas()
    c.rect(1, 5, 4, 10, ALU2, OUTLINE)
    c.fill(lambda x, y: 5 <= x <= 8 and abs(y - 7.5) <= x - 2.5, OUTLINE)
    c.fill(lambda x, y: 5 <= x <= 7 and abs(y - 7.5) <= x - 3.5, ALU3)
    c.fill(lambda x, y: x > 9 and ring(8, 7.5, 3.5, 1.0)(x, y), SKY2)
    c.fill(lambda x, y: x > 10 and ring(8, 7.5, 6.0, 1.0)(x, y), SKY2)
    return c


def outlined(inside, fill, edge=OUTLINE):
    """A shape filled with `fill` whose border pixels are `edge`."""
    c = Canvas()
    for y in range(16):
        for x in range(16):
            if inside(x, y):
                border = any(not inside(x + dx, y + dy)
                             for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)))
                c.set(x, y, edge if border else fill)
    return c


def triangle(tip, base, pointing_right):
    """Columns from base to tip, narrowing to the tip, middle at row 7.5."""
    def inside(x, y):
        if pointing_right:
            if not base <= x <= tip:
                return False
            half = (tip - x) * 6.5 / (tip - base)
        else:
            if not tip <= x <= base:
                return False
            half = (x - tip) * 6.5 / (base - tip)
        return abs(y - 7.5) <= half + 0.5
    return inside


def either(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def bar(left, right):
    return lambda x, y: left <= x <= right and 1 <= y <= 14


TRANSPORT_SHAPES = {
    "play": (triangle(14, 3, True), GREEN2, GREEN3),
    "stop": (lambda x, y: 2 <= x <= 13 and 2 <= y <= 13, ALU5, OUTLINE),
    "pause": (either(bar(3, 6), bar(9, 12)), ALU5, OUTLINE),
    "rewind": (either(triangle(0, 7, False), triangle(7, 14, False)), SKY1, SKY3),
    "forward": (either(triangle(8, 1, True), triangle(15, 8, True)), SKY1, SKY3),
    "start": (either(bar(1, 3), triangle(3, 9, False), triangle(9, 15, False)), SKY1, SKY3),
    "end": (either(bar(12, 14), triangle(6, 0, True), triangle(12, 6, True)), SKY1, SKY3),
}


def transport(kind):
    inside, fill, edge = TRANSPORT_SHAPES[kind]
    return outlined(inside, fill, edge)


def glyph_pictures():
    find = magnifier()
    arrow = arrow_pointer()
    play = transport("play")
    refresh = Canvas(tango("view-refresh"))
    pictures = {
        # The main frame's speed-bar commands.
        22031: Canvas(tango("document-new")),       # new label
        23002: Canvas(tango("document-open")),      # open label
        23007: Canvas(tango("document-save")),      # save
        23005: Canvas(tango("edit-cut")),
        246: Canvas(tango("edit-copy")),
        23006: Canvas(tango("edit-paste")),
        23004: Canvas(tango("edit-undo")),
        23000: Canvas(tango("edit-redo")),
        23003: Canvas(tango("edit-delete")),
        23008: cascade(),
        23009: tile_vertical(),
        23010: tile_horizontal(),
        23001: minimize_all(),
        128: tool_bar(),                            # the standard commands bar
        125: Canvas(tango("go-jump")),              # snap to the time grid
        106: arrow,                                 # wave tools: select
        108: play,                                  # play
        111: find,                                  # zoom
        104: Canvas(tango("go-previous")),          # nudge left
        105: Canvas(tango("go-next")),              # nudge right
        131: overlay(play, drop_mark()),            # play-mode menu
        139: overlay(Canvas(tango("go-jump")), drop_mark()),  # switch menu
        142: overlay(refresh, drop_mark()),         # repeat menu
        273: sound(),                               # playback ran
        # Same pictures for the pattern buttons where a menu shows them small.
        102: refresh, 112: transport("start"), 113: transport("end"), 88: play,
        90: transport("stop"), 91: transport("pause"), 92: transport("rewind"),
        93: transport("forward"),
        # The label view's menu bar.
        370: arrow,
        366: find,
        363: track_list_tool(),
        368: text_box_tool(),
        367: circle_tool(),
        364: line_tool(),
        369: Canvas(tango("image-x-generic")),
        377: magnifier("+"),
        378: magnifier("-"),
        22225: Canvas(tango("document-print")),
        # The envelope control's menu bar.
        287: envelope("deselect"), 288: envelope("delete"), 289: envelope("reset"),
        292: envelope("resetall"), 290: envelope("invert"), 291: envelope("reverse"),
        293: envelope("spline"),
    }
    for number in range(72, 80):
        pictures[number] = view_memory(number - 71)
    return pictures


# --- The transport faces -------------------------------------------------------------------------

FACE_W, FACE_H = 24, 22
LIGHT, SHADOW, DARK = (255, 255, 255), (128, 128, 128), (0, 0, 0)


def transport_face(canvas):
    picture = on_face(canvas)

    def ink(x, y):
        """Whether the picture's pixel is dark enough to keep when embossed."""
        if not (0 <= x < 16 and 0 <= y < 16):
            return False
        r, g, b, a = canvas.at(x, y)
        return a >= 128 and (r * 3 + g * 6 + b) / 10 < 170

    def cell(state, x, y):
        if state == "mask":
            return DARK
        sunken = state in ("down", "pressed")
        shift = 1 if sunken else 0
        if x == 0 or y == 0:
            return SHADOW if sunken else LIGHT
        if x == FACE_W - 1 or y == FACE_H - 1:
            return LIGHT if sunken else DARK
        if x == FACE_W - 2 or y == FACE_H - 2:
            return FACE if sunken else SHADOW
        gx, gy = x - 4 - shift, y - 3 - shift
        if state == "disabled":
            if ink(gx, gy):
                return SHADOW
            if ink(gx - 1, gy - 1):
                return LIGHT
            return FACE
        if 0 <= gx < 16 and 0 <= gy < 16:
            return picture(gx, gy)
        return FACE

    states = ("normal", "down", "disabled", "pressed", "mask")
    return lambda x, y: cell(states[y // FACE_H], x, y % FACE_H)


TRANSPORT = {88: "play", 90: "stop", 91: "pause", 92: "rewind", 93: "forward", 102: None,
             112: "start", 113: "end"}


def main():
    os.makedirs(GLYPHS, exist_ok=True)
    for number, canvas in glyph_pictures().items():
        data = bmp_file(16, 16, on_face(canvas))
        with open(os.path.join(GLYPHS, "glyph%d.bmp" % number), "wb") as f:
            f.write(data)
    for number, name in TRANSPORT.items():
        canvas = transport(name) if name else Canvas(tango("view-refresh"))
        data = bmp_file(FACE_W, 5 * FACE_H, transport_face(canvas))
        with open(os.path.join(COMMON, "face%d.bmp" % number), "wb") as f:
            f.write(data)
