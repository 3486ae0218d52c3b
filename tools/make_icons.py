#!/usr/bin/env python3
"""Draws the desktop icon of Fernwick from the program's own radio mast (the activity indicator
described in tools/make_bitmaps.py) into data/icons/hicolor/: PNGs of every size a desktop asks
for (16 to 512 pixels) and a scalable SVG, each the mast on a rounded square of the main window's
caption blue, and a symbolic SVG: the mast alone in one colour, which the desktop recolours.

    python3 tools/make_icons.py            (writes the icons)
    python3 tools/make_icons.py --check    (fails when a checked-in icon differs; a test)

Standard library only, the same bytes on every run.
"""

import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_bitmaps as mb  # noqa: E402

MAST = 42     # the mast picture's own size: shapes are in its pixels
MARGIN = 3    # around the mast, in those pixels, inside the icon's square
SIDE = MAST + 2 * MARGIN
CORNER = 8    # the square's corner radius


class Recorder:
    """Stands in for make_bitmaps.Picture while the mast is drawn: keeps its shapes."""

    def __init__(self, *args, **kwargs):
        self.shapes = []

    def paint(self, shape, colour):
        self.shapes.append((shape, colour))
        return self


def mast_shapes():
    real = mb.Picture
    mb.Picture = Recorder
    try:
        return mb.radio_mast().shapes
    finally:
        mb.Picture = real


def icon_shapes():
    ground = (mb.RoundRect(-MARGIN, -MARGIN, MAST + MARGIN, MAST + MARGIN, CORNER), mb.CAPTION)
    return [ground] + mast_shapes()


# ---- PNG -----------------------------------------------------------------------------------------

def render(size, samples=4):
    """RGBA rows of the icon at size x size pixels."""
    scale = SIDE / size
    colour = [[(0.0, 0.0, 0.0)] * size for _ in range(size)]  # premultiplied
    cover = [[0.0] * size for _ in range(size)]
    step = 1.0 / samples
    for shape, c in icon_shapes():
        x0, y0, x1, y1 = shape.box()
        px0 = max(0, int(math.floor((x0 + MARGIN) / scale)))
        px1 = min(size, int(math.ceil((x1 + MARGIN) / scale)) + 1)
        py0 = max(0, int(math.floor((y0 + MARGIN) / scale)))
        py1 = min(size, int(math.ceil((y1 + MARGIN) / scale)) + 1)
        for py in range(py0, py1):
            for px in range(px0, px1):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        x = (px + (sx + 0.5) * step) * scale - MARGIN
                        y = (py + (sy + 0.5) * step) * scale - MARGIN
                        hits += shape.contains(x, y)
                if not hits:
                    continue
                a = hits / (samples * samples)
                old = colour[py][px]
                colour[py][px] = tuple(old[i] * (1 - a) + c[i] * a for i in range(3))
                cover[py][px] = cover[py][px] * (1 - a) + a
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            a = cover[y][x]
            if a <= 0:
                row += bytes(4)
                continue
            row += bytes(max(0, min(255, round(colour[y][x][i] / a))) for i in range(3))
            row.append(max(0, min(255, round(a * 255))))
        rows.append(bytes(row))
    return rows


def png_bytes(rows):
    h, w = len(rows), len(rows[0]) // 4
    raw = b"".join(b"\0" + r for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# ---- SVG -----------------------------------------------------------------------------------------

def num(v):
    return ("%.3f" % v).rstrip("0").rstrip(".")


def hexcolour(c):
    return "#%02x%02x%02x" % c


def svg_shape(shape, c):
    fill = hexcolour(c)
    if isinstance(shape, mb.RoundRect):
        return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>' % (
            num(shape.x0), num(shape.y0), num(shape.x1 - shape.x0), num(shape.y1 - shape.y0), num(shape.r), fill)
    if isinstance(shape, mb.Rect):
        return '<rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>' % (
            num(shape.x0), num(shape.y0), num(shape.x1 - shape.x0), num(shape.y1 - shape.y0), fill)
    if isinstance(shape, mb.Circle):
        return '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (num(shape.cx), num(shape.cy), num(shape.r), fill)
    if isinstance(shape, mb.Stroke):
        return '<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s" stroke-linecap="round"/>' % (
            num(shape.p[0]), num(shape.p[1]), num(shape.q[0]), num(shape.q[1]), fill, num(2 * shape.r))
    if isinstance(shape, mb.Arc):
        def at(r, a):
            return num(shape.cx + r * math.cos(math.radians(a))), num(shape.cy - r * math.sin(math.radians(a)))
        large = 1 if shape.a1 - shape.a0 > 180 else 0
        o0, o1 = at(shape.r1, shape.a0), at(shape.r1, shape.a1)
        i1, i0 = at(shape.r0, shape.a1), at(shape.r0, shape.a0)
        d = "M%s %s A%s %s 0 %d 0 %s %s L%s %s A%s %s 0 %d 1 %s %sZ" % (
            o0[0], o0[1], num(shape.r1), num(shape.r1), large, o1[0], o1[1],
            i1[0], i1[1], num(shape.r0), num(shape.r0), large, i0[0], i0[1])
        return '<path d="%s" fill="%s"/>' % (d, fill)
    raise ValueError("no SVG form for %r" % shape)


def svg_bytes(shapes, size):
    body = "\n".join("  " + svg_shape(s, c) for s, c in shapes)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s %s %s %s">\n'
            '%s\n</svg>\n' % (size, size, num(-MARGIN), num(-MARGIN), num(SIDE), num(SIDE), body)).encode()


# Symbolic icons are one dark grey that the desktop replaces with its own foreground colour.
SYMBOLIC = (0x2E, 0x34, 0x36)
SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def main():
    check = "--check" in sys.argv[1:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    base = os.path.join(root, "data", "icons", "hicolor")
    # Four samples a side smooth the small sizes; at 256 and up a pixel is small beside every shape.
    files = [(os.path.join(base, "%dx%d" % (n, n), "apps", "fernwick.png"),
              lambda n=n: png_bytes(render(n, 4 if n < 256 else 2))) for n in SIZES]
    files += [
        (os.path.join(base, "scalable", "apps", "fernwick.svg"), lambda: svg_bytes(icon_shapes(), 128)),
        (os.path.join(base, "symbolic", "apps", "fernwick-symbolic.svg"),
         lambda: svg_bytes([(shape, SYMBOLIC) for shape, _ in mast_shapes()], 16)),
    ]
    mb.write_or_check(files, check, "tools/make_icons.py")


if __name__ == "__main__":
    main()
