#!/usr/bin/env python3
"""Draws the preview pictures of the resource libraries as uncompressed 4-bit and
8-bit BMP files, from the picture description (preview_pictures.txt), the layer
table (ids and sizes) and the bitmap range table (which library holds an id).

Writes into the output folder one "pv<id>.bmp" per picture and two script
fragments, preview_model.rc and preview_common.rc, whose BITMAP lines the
installation appends to the model's resource scripts and the common one (the
pictures lie beside the scripts). Ids that a given resource script already gives
a picture are left out of its fragment.

usage: make_preview_bitmaps.py <pictures.txt> <layer rows.inc> <ranges.inc> <out folder>
                               --model <script.rc>... --common <script.rc>
"""
import os
import re
import struct
import sys

KEY = (204, 0, 51)
WHITE = (255, 255, 255)
# The 4-bit palette; entry 0 is the ground (key colour or white).
PALETTE16 = [None, WHITE, (0, 0, 0), (128, 128, 128), (192, 192, 192), (0, 0, 128), (160, 200, 240),
             (200, 30, 30), (30, 150, 60), (240, 200, 40), (64, 64, 64), (90, 90, 200), (255, 160, 0),
             (100, 60, 20), (230, 230, 230), (0, 128, 128)]
UPRIGHT = (29, 11, 79, 80)
SIDEWAYS = (20, 20, 88, 70)
DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"]


class Canvas:
    def __init__(self, width, height, ground):
        self.width, self.height = width, height
        self.pixels = [[ground] * width for _ in range(height)]

    def dot(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def fill(self, left, top, right, bottom, colour):
        for y in range(top, bottom):
            for x in range(left, right):
                self.dot(x, y, colour)

    def frame(self, left, top, right, bottom, colour):
        for x in range(left, right):
            self.dot(x, top, colour)
            self.dot(x, bottom - 1, colour)
        for y in range(top, bottom):
            self.dot(left, y, colour)
            self.dot(right - 1, y, colour)

    def line(self, x0, y0, x1, y1, colour, dash=0):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            if dash and (i // dash) % 2:
                continue
            self.dot(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.dot(x, y, colour)

    def round_disc(self, r, colour):
        # A disc centred on the canvas, its edge taken at the pixels' centres so that
        # it is round without single-pixel nubs.
        cx, cy = self.width / 2, self.height / 2
        for y in range(self.height):
            for x in range(self.width):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.dot(x, y, colour)

    def number(self, x, y, text, colour):
        for ch in text:
            bits = DIGITS[int(ch)]
            for i, bit in enumerate(bits):
                if bit == "1":
                    self.dot(x + i % 3, y + i // 3, colour)
            x += 4


def paper(c, box):
    left, top, right, bottom = box
    c.fill(left + 2, top + 2, right + 2, bottom + 2, 3)  # shadow
    c.fill(left, top, right, bottom, 1)
    c.frame(left, top, right, bottom, 10)
    for y in range(top + 6, bottom - 5, 5):
        c.line(left + 5, y, right - 6 - (y * 7) % 11, y, 4)


def staple(c, where):
    left, top, right, bottom = UPRIGHT
    spots = {"tl": [(left + 3, top + 8, left + 8, top + 3)], "tr": [(right - 8, top + 3, right - 3, top + 8)],
             "bl": [(left + 3, bottom - 8, left + 8, bottom - 3)], "br": [(right - 8, bottom - 3, right - 3, bottom - 8)],
             "left": [(left + 4, top + 18, left + 4, top + 25), (left + 4, bottom - 25, left + 4, bottom - 18)],
             "top": [(left + 12, top + 4, left + 19, top + 4), (right - 19, top + 4, right - 12, top + 4)],
             "right": [(right - 5, top + 18, right - 5, top + 25), (right - 5, bottom - 25, right - 5, bottom - 18)]}
    for x0, y0, x1, y1 in spots[where]:
        c.line(x0, y0, x1, y1, 10)
        c.line(x0 + 1, y0, x1 + 1, y1, 2)


def punch(c, where, holes):
    left, top, right, bottom = UPRIGHT
    holes = int(holes)
    for i in range(holes):
        if where in ("left", "right"):
            span = bottom - top - 24
            y = top + 12 + span * i // max(holes - 1, 1)
            c.disc(left + 5 if where == "left" else right - 6, y, 2, 2)
        else:
            span = right - left - 20
            c.disc(left + 10 + span * i // max(holes - 1, 1), top + 5, 2, 2)


def fold(c, kind):
    left, top, right, bottom = UPRIGHT
    h = bottom - top
    lines = {"half": [top + h // 2], "tri": [top + h // 3, top + 2 * h // 3], "z": [top + h // 2, top + 3 * h // 4],
             "gate": [top + h // 4, top + 3 * h // 4]}[kind]
    for y in lines:
        c.line(left - 3, y, right + 2, y, 11, dash=3)


def binding(c, edge):
    left, top, right, bottom = UPRIGHT
    box = {"left": (left, top, left + 5, bottom), "top": (left, top, right, top + 5),
           "right": (right - 5, top, right, bottom), "bottom": (left, bottom - 5, right, bottom)}[edge]
    c.fill(*box, 13)


def nup(c, cells):
    left, top, right, bottom = UPRIGHT
    cells = int(cells)
    cols = {2: 1, 4: 2, 6: 2, 8: 2, 9: 3, 16: 4}[cells]
    rows = cells // cols
    w, h = (right - left - 4) // cols, (bottom - top - 4) // rows
    for r in range(rows):
        for k in range(cols):
            x, y = left + 2 + k * w, top + 2 + r * h
            c.frame(x + 1, y + 1, x + w - 1, y + h - 1, 5)
            c.number(x + 3, y + 3, str(r * cols + k + 1)[-1], 11)


def duplex(c, edge):
    left, top, right, bottom = UPRIGHT
    if edge == "long":
        c.line(left - 5, top + 5, left - 5, bottom - 5, 7)
        c.line(left - 7, top + 9, left - 5, top + 5, 7)
        c.line(left - 3, top + 9, left - 5, top + 5, 7)
    elif edge == "short":
        c.line(left + 5, top - 6, right - 5, top - 6, 7)
        c.line(right - 9, top - 8, right - 5, top - 6, 7)
        c.line(right - 9, top - 4, right - 5, top - 6, 7)
    elif edge == "booklet":
        c.line((left + right) // 2, top, (left + right) // 2, bottom, 7, dash=2)
    else:
        c.line(right - 8, bottom - 8, right - 3, bottom - 3, 7)
        c.line(right - 3, bottom - 8, right - 8, bottom - 3, 7)


def quality(c, slot):
    # A printed sheet: lines of text over a picture whose colour follows the slot, so
    # that the eight slots tell apart at a glance.
    colour = [7, 8, 11, 9, 12, 15, 5, 13][slot % 8]
    c.fill(6, 3, 26, 29, 1)
    c.frame(6, 3, 26, 29, 2)
    for y in (6, 9, 12):
        c.fill(9, y, 23 if y != 12 else 18, y + 1, 3)
    c.fill(9, 16, 23, 26, colour)


def toner_sample(c, part):
    # The density sample: three pictures of one sheet laid over each other, each
    # lightened by its own density. The text picture is the sheet with lines of
    # words; the lines picture a frame and a curve in fine lines; the photo picture
    # a landscape. Outside its own part each picture is the key colour.
    w, h = c.width, c.height
    if part == "text":
        c.fill(0, 0, w, h, 1)
        c.frame(0, 0, w, h, 3)
        for row, y in enumerate(range(5, h // 3 + 4, 4)):
            x = 6
            for word in (9, 5, 12, 7, 10, 6):
                if x + word > w - 6:
                    break
                c.fill(x, y, x + word, y + 2, 2)
                x += word + 3 + row % 2
    elif part == "lines":
        top, bottom = h // 3 + 6, 2 * h // 3 + 2
        c.frame(6, top, w // 2 - 2, bottom, 5)
        c.line(6, bottom - 1, w // 2 - 3, top, 2)
        for x in range(w // 2 + 2, w - 6):
            y = (top + bottom) // 2 + int((bottom - top) / 2.5 * ((x % 24) - 12) / 12 * (1 if (x // 24) % 2 else -1))
            c.dot(x, y, 2)
    else:
        top, bottom = 2 * h // 3 + 5, h - 4
        c.fill(6, top, w - 6, bottom, 6)
        c.fill(6, (top + bottom) // 2, w - 6, bottom, 8)
        for x in range(w // 3, w // 3 + 12):
            c.line(x, (top + bottom) // 2, w // 3 + 6, top + 2, 13)
        c.fill(w - 22, top + 2, w - 14, top + 6, 9)


def checkbox(c, state, grey=None):
    # The box of a check list's row: a dark frame round a white square, with a tick
    # when the unit is on; greyed, a grey frame round a pale square with a grey tick.
    greyed = grey == "grey"
    c.fill(2, 2, 13, 13, 14 if greyed else 1)
    c.frame(1, 1, 14, 14, 3 if greyed else 10)
    if state == "on":
        for dy in range(3):
            c.line(4, 6 + dy, 6, 8 + dy, 3 if greyed else 2)
            c.line(6, 8 + dy, 10, 4 + dy, 3 if greyed else 2)


def tray_page(c, orientation):
    # A paper tray's sheet as it lies in the tray: upright or turned on its side.
    box = (2, 0, 11, 12) if orientation == "upright" else (2, 2, 18, 11)
    left, top, right, bottom = box
    c.fill(left, top, right, bottom, 1)
    c.frame(left, top, right, bottom, 10)
    for y in range(top + 3, bottom - 2, 2):
        c.line(left + 2, y, right - 3, y, 3)


def info_mark(c):
    # The mark beside a greyed or locked control that tells why on a click: a blue
    # disc with a white "i", as large as the mark's window leaves inside its border.
    r = min(c.width, c.height) // 2 - 1
    cx, cy = c.width // 2, c.height // 2
    c.round_disc(r + 0.5, 11)
    c.round_disc(r - 0.5, 5)
    c.fill(cx - 1, cy - r + 3, cx + 1, cy - r + 5, 1)
    c.fill(cx - 1, cy - r + 7, cx + 1, cy + r - 2, 1)
    c.fill(cx - 2, cy - r + 7, cx, cy - r + 8, 1)
    c.fill(cx - 2, cy + r - 3, cx + 3, cy + r - 2, 1)


def restricted_mark(c):
    # The mark beside a list entry that cannot be combined with the other settings:
    # a red "no entry" disc with a white bar, filling the entry's square.
    r = min(c.width, c.height) // 2 - 1
    cx, cy = c.width // 2, c.height // 2
    c.round_disc(r + 0.5, 7)
    c.fill(cx - r + 2, cy - 1, cx + r - 1, cy + 1, 1)


# The colours of a colour mode's swatch, and the greys of its greyed form.
COLOUR_SWATCHES = {"colour": [7, 9, 8, 11], "auto": [7, 9, 3, 10], "grey": [4, 3, 10, 2], "two": [7, 7, 2, 2]}
GREYED_SWATCHES = {"colour": [4, 14, 3, 4], "auto": [4, 14, 14, 3], "grey": [14, 4, 3, 3], "two": [4, 4, 3, 3]}


def colour_mode(c, mode, grey=None):
    # A colour mode's entry picture: a printed square in four quarters, in the colours
    # the mode prints (full colour, colour or black by page, greys, red and black);
    # greyed, the same quarters in pale greys.
    colours = (GREYED_SWATCHES if grey == "grey" else COLOUR_SWATCHES)[mode]
    size = min(c.width, c.height) - 2
    left, top = (c.width - size) // 2, (c.height - size) // 2
    half = size // 2
    for i, colour in enumerate(colours):
        x, y = left + (i % 2) * half, top + (i // 2) * half
        c.fill(x, y, x + half, y + half, colour)
    c.frame(left - 1, top - 1, left + 2 * half + 1, top + 2 * half + 1, 3 if grey == "grey" else 10)


def slider_track(c, steps):
    # A slider's track: a wedge that grows from the left end to the right, "less" to
    # "more", smooth for sliders of many steps or in a few stairs for those of few.
    # The slider stretches the picture over its track, so a wedge stays a wedge at
    # any length.
    steps = int(steps)
    left, right, base = 2, c.width - 2, c.height - 4
    span = right - left
    for x in range(left, right):
        part = (x - left + 1) / span
        if steps:
            # A stair of its own, parted from the next by a gap.
            stair = min(int(part * steps), steps - 1)
            if x >= left + (stair + 1) * span // steps - 2:
                continue
            part = (stair + 1) / steps
        top = base - max(1, round(part * (c.height - 7)))
        c.fill(x, top, x + 1, base, 3)
        c.dot(x, top, 10)
    c.line(left, base, right - 1, base, 10)


def cube(r, g, b):
    # The colour-sample palette's entry of red, green and blue levels 0-5.
    return 16 + 36 * r + 6 * g + b


def colour_sample(c):
    # The colour adjustment's sample: a landscape photograph at the left (a sky that
    # lightens towards the horizon, a sun, green hills, a red roof), at the right the
    # six primary and secondary colours over a grey wedge, and below both a line of
    # black text and a thin line drawing, so that brightness, contrast, saturation and
    # the colour balance each show on what they change.
    w, h = c.width, c.height
    split = w * 11 // 20
    for y in range(h):
        level = min(5, 2 + y * 4 // max(1, h * 3 // 4))
        c.fill(0, y, split, y + 1, cube(min(5, level - 1), min(5, level), 5))
    cx, cy, r = split * 3 // 4, h // 5 + 2, max(3, h // 9)
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                c.dot(x, y, cube(5, 4, 1))
    horizon = h * 11 // 20
    for x in range(split):
        top = horizon - (abs((x * 3) % 40 - 20) * h) // 160
        for y in range(top, h):
            c.dot(x, y, cube(1, 3 + (y - top) * 2 // max(1, h - top), 1))
    hx, hy = split // 5, horizon - 2
    c.fill(hx, hy, hx + split // 4, hy + h // 6, cube(5, 5, 4))
    for i in range(split // 4 // 2 + 2):
        c.fill(hx - 1 + i, hy - 1 - i, hx + split // 4 + 1 - i, hy - i, cube(4, 1, 0))
    c.fill(split, 0, w, h, 1)
    swatches = [cube(5, 0, 0), cube(0, 5, 0), cube(0, 0, 5), cube(0, 5, 5), cube(5, 0, 5), cube(5, 5, 0)]
    cell = (w - split - 4) // 3
    for i, colour in enumerate(swatches):
        x, y = split + 2 + (i % 3) * cell, 2 + (i // 3) * (h // 4)
        c.fill(x, y, x + cell - 2, y + h // 4 - 2, colour)
    wedge_top, wedge_bottom = 2 + 2 * (h // 4), h * 3 // 4 - 2
    for x in range(split + 2, w - 2):
        grey = 232 + (x - split - 2) * 23 // max(1, w - split - 5)
        c.fill(x, wedge_top, x + 1, wedge_bottom, grey)
    for row, length in ((h * 3 // 4 + 3, 0.9), (h * 3 // 4 + 8, 0.6)):
        c.fill(split + 3, row, split + 3 + int((w - split - 6) * length), row + 2, 2)
    c.line(split + 3, h - 3, w - 4, h * 3 // 4 + 12, cube(0, 0, 3))
    c.frame(0, 0, w, h, 10)


def placeholder(c, ident):
    c.fill(0, 0, c.width, c.height - 1, 14)
    c.frame(0, 0, c.width, c.height - 1, 10)
    c.number(3, 3, str(ident)[-4:], 2)


def palette(depth, ground, kind=None):
    colours = [ground] + PALETTE16[1:]
    if depth == 8 and kind == "colour-sample":
        # 16 fixed colours, a cube of six levels of red, green and blue, 24 greys.
        levels = [0, 51, 102, 153, 204, 255]
        colours = colours + [(levels[i // 36], levels[i // 6 % 6], levels[i % 6]) for i in range(216)]
        colours = colours + [(8 + 10 * i, 8 + 10 * i, 8 + 10 * i) for i in range(24)]
    elif depth == 8:
        # 16 fixed colours, then a ramp for the samples; the rest black.
        ramp = [((i * 53) % 256, (i * 97) % 256, (i * 31 + 80) % 256) for i in range(200)]
        colours = colours + ramp + [(0, 0, 0)] * (256 - 16 - len(ramp))
    return colours


def bmp(c, depth, ground, kind=None):
    colours = palette(depth, ground, kind)
    stride = (c.width * depth + 31) // 32 * 4
    rows = []
    for y in range(c.height - 1, -1, -1):
        row = bytearray(stride)
        for x, index in enumerate(c.pixels[y]):
            if depth == 8:
                row[x] = index
            else:
                row[x // 2] |= index << (4 if x % 2 == 0 else 0)
        rows.append(bytes(row))
    bits = b"".join(rows)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, c.width, c.height, 1, depth, 0, len(bits), 2835, 2835, 0, 0)
    return header + info + table + bits


def read_rows(path, pattern):
    rows = []
    for line in open(path, encoding="utf-8"):
        m = re.match(pattern, line.strip())
        if m:
            rows.append([int(v, 0) for v in m.groups()])
    return rows


def script_ids(path):
    ids = set()
    for line in open(path, encoding="utf-8"):
        m = re.match(r"\s*(\d+)\s+BITMAP\b", line)
        if m:
            ids.add(int(m.group(1)))
    return ids


def main(argv):
    pictures, layers, ranges, out = argv[1:5]
    model_scripts, common_scripts, current = [], [], None
    for arg in argv[5:]:
        if arg in ("--model", "--common"):
            current = model_scripts if arg == "--model" else common_scripts
        else:
            current.append(arg)
    sizes = {r[0]: (r[5], r[6]) for r in read_rows(
        layers, r"\{(\d+), (-?\d+), (-?\d+), (-?\d+), (0x[0-9a-f]+), (\d+), (\d+), (\d+), (\d+), (\d+)\},")}
    range_rows = read_rows(ranges, r"\{(\d+), (\d+), (\d+)\},")
    described = {}
    for number, line in enumerate(open(pictures, encoding="utf-8"), 1):
        line = line.split("#", 1)[0].split()
        if not line:
            continue
        first, _, last = line[0].partition("-")
        first, last = int(first), int(last or first)
        depth, ground, kind = int(line[1]), line[2], line[3]
        if depth not in (4, 8) or ground not in ("key", "white"):
            sys.exit("%s:%d: depth 4 or 8 and ground key or white expected" % (pictures, number))
        for ident in range(first, last + 1):
            described[ident] = (depth, ground, kind, line[4:], ident - first)
    os.makedirs(out, exist_ok=True)
    excluded = {"model": set().union(*[script_ids(p) for p in model_scripts]),
                "common": set().union(*[script_ids(p) for p in common_scripts])}
    fragments = {"model": [], "common": []}
    for ident in sorted(sizes):
        library = next((r[2] for r in range_rows if r[0] <= ident <= r[1]), None)
        if library is None:
            continue
        name = "model" if library == 0 else "common"
        if ident in excluded[name]:
            continue
        width, height = sizes[ident]
        depth, ground, kind, args, index = described.get(ident, (4, "key", "placeholder", [], 0))
        # A picture drawn at its own size (a mark, a track) names it: size=WxH.
        for a in [a for a in args if a.startswith("size=")]:
            width, height = (int(v) for v in a[5:].split("x"))
            args = [v for v in args if v != a]
        c = Canvas(width, height, 0)
        draw = {"paper-upright": lambda: paper(c, UPRIGHT), "paper-sideways": lambda: paper(c, SIDEWAYS),
                "staple": lambda: staple(c, *args), "punch": lambda: punch(c, *args), "fold": lambda: fold(c, *args),
                "binding": lambda: binding(c, *args), "nup": lambda: nup(c, *args),
                "duplex": lambda: duplex(c, *args), "quality": lambda: quality(c, index),
                "checkbox": lambda: checkbox(c, *args), "tray-page": lambda: tray_page(c, *args),
                "info-mark": lambda: info_mark(c), "restricted-mark": lambda: restricted_mark(c),
                "colour-mode": lambda: colour_mode(c, *args), "slider-track": lambda: slider_track(c, *args),
                "toner-sample": lambda: toner_sample(c, *args),
                "colour-sample": lambda: colour_sample(c),
                "placeholder": lambda: placeholder(c, ident)}
        if kind not in draw:
            sys.exit("%s: unknown kind %s for %d" % (pictures, kind, ident))
        draw[kind]()
        data = bmp(c, depth, KEY if ground == "key" else WHITE, kind)
        file = "pv%d.bmp" % ident
        path = os.path.join(out, file)
        if not os.path.exists(path) or open(path, "rb").read() != data:
            with open(path, "wb") as f:
                f.write(data)
        fragments[name].append('%d BITMAP "%s"\n' % (ident, file))
    for name, lines in fragments.items():
        with open(os.path.join(out, "preview_%s.rc" % name), "w", encoding="utf-8") as f:
            f.write("// Generated by make_preview_bitmaps.py: the preview pictures.\n" + "".join(lines))


if __name__ == "__main__":
    main(sys.argv)
