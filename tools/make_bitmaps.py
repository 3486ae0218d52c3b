#!/usr/bin/env python3
"""Generates every bitmap of src/res/fernwick.rc into src/res/bitmaps/ from the shape descriptions below.

    python3 tools/make_bitmaps.py [output folder]      (default: src/res/bitmaps in this project)
    python3 tools/make_bitmaps.py --check [folder]     (fails when a checked-in file differs; a test)

Standard library only, and the same bytes on every run, so the .bmp files are checked in and a build
needs nothing but the resource compiler. Run it again after changing a description and commit both.

How a picture is made: each bitmap is a list of shapes (rectangles, polygons, circles, rings, strokes)
in pixel coordinates, with (0, 0) the top-left corner of the top-left pixel, painted in order.
Every pixel is sampled on a fine grid, so edges are smoothed. Pictures drawn with a transparent
colour (a "key") are smoothed against the colour they will stand on (their "matte"): a pixel that
the shapes cover less than half stays the key colour; one covered more is blended with the matte.
No pixel of a picture takes its key colour by accident: those come out as the near colours below.

Where each picture is shown, and so its key and matte:
  - the slider track and thumbs, the three toggle pairs, the about "i" and the fourteen flags are
    drawn on buttons and sliders with pure black as transparent colour, on the pale caption blue;
    so none of them may hold a pure black pixel. Germany's top band is NEAR_BLACK; the other dark
    parts (the thumbs' rims and ridges, the keyhole, the loudspeaker, the laptop's lid) are dark
    greys and browns above black; and a smoothed pixel that would still come out pure black is
    made NEAR_BLACK when the picture is written.
  - the activity indicator (the radio mast, the warning triangle) is drawn with pure white as
    transparent colour on the main window's caption blue; its light parts are never pure white.
  - the three stars are copied whole onto the list's white cells: white ground, no key.
"""

import math
import os
import struct
import sys

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
NEAR_BLACK = (24, 24, 24)     # black wherever pure black would turn transparent
NEAR_WHITE = (248, 248, 248)  # white wherever pure white would turn transparent

CAPTION = (0, 90, 180)                                   # the system's active-caption colour
PALE_CAPTION = tuple(c + (255 - c) // 2 for c in CAPTION)  # the pages' and buttons' background


# ---- shapes ----------------------------------------------------------------------------------------
# Each shape answers whether a point lies inside it, and gives a box outside which it has no point.

class Rect:
    def __init__(self, x0, y0, x1, y1):
        self.x0, self.y0, self.x1, self.y1 = x0, y0, x1, y1

    def box(self):
        return self.x0, self.y0, self.x1, self.y1

    def contains(self, x, y):
        return self.x0 <= x < self.x1 and self.y0 <= y < self.y1


class RoundRect(Rect):
    def __init__(self, x0, y0, x1, y1, r):
        super().__init__(x0, y0, x1, y1)
        self.r = r

    def contains(self, x, y):
        if not super().contains(x, y):
            return False
        cx = min(max(x, self.x0 + self.r), self.x1 - self.r)
        cy = min(max(y, self.y0 + self.r), self.y1 - self.r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= self.r ** 2


class Polygon:
    def __init__(self, *points):
        self.points = points

    def box(self):
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        return min(xs), min(ys), max(xs), max(ys)

    def contains(self, x, y):
        inside = False
        pts = self.points
        j = len(pts) - 1
        for i in range(len(pts)):
            (xi, yi), (xj, yj) = pts[i], pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside


class Circle:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r

    def box(self):
        return self.cx - self.r, self.cy - self.r, self.cx + self.r, self.cy + self.r

    def contains(self, x, y):
        return (x - self.cx) ** 2 + (y - self.cy) ** 2 <= self.r ** 2


class Arc:
    """The band between radii r0 and r1 round (cx, cy), from angle a0 to a1 in degrees (0 = right, 90 = up)."""

    def __init__(self, cx, cy, r0, r1, a0, a1):
        self.cx, self.cy, self.r0, self.r1, self.a0, self.a1 = cx, cy, r0, r1, a0, a1

    def box(self):
        return self.cx - self.r1, self.cy - self.r1, self.cx + self.r1, self.cy + self.r1

    def contains(self, x, y):
        dx, dy = x - self.cx, self.cy - y
        d = math.hypot(dx, dy)
        if not self.r0 <= d <= self.r1:
            return False
        a = math.degrees(math.atan2(dy, dx))
        return any(self.a0 <= a + turn <= self.a1 for turn in (-360, 0, 360))


class Stroke:
    """A line from one point to another, w pixels wide, with round ends."""

    def __init__(self, p, q, w):
        self.p, self.q, self.r = p, q, w / 2

    def box(self):
        return (min(self.p[0], self.q[0]) - self.r, min(self.p[1], self.q[1]) - self.r,
                max(self.p[0], self.q[0]) + self.r, max(self.p[1], self.q[1]) + self.r)

    def contains(self, x, y):
        (px, py), (qx, qy) = self.p, self.q
        dx, dy = qx - px, qy - py
        t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((x - px) * dx + (y - py) * dy) / (dx * dx + dy * dy)))
        return (x - px - t * dx) ** 2 + (y - py - t * dy) ** 2 <= self.r ** 2


class Union:
    def __init__(self, *shapes):
        self.shapes = shapes

    def box(self):
        boxes = [s.box() for s in self.shapes]
        return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))

    def contains(self, x, y):
        return any(s.contains(x, y) for s in self.shapes)


def outline(points, w, closed=True):
    """The edges of a polygon as strokes."""
    n = len(points) if closed else len(points) - 1
    return Union(*(Stroke(points[i], points[(i + 1) % len(points)], w) for i in range(n)))


def star_points(cx, cy, r):
    """A five-pointed star with one point up, outer radius r."""
    inner = r * math.sin(math.radians(18)) / math.sin(math.radians(126))
    pts = []
    for i in range(10):
        a = math.radians(90 + 36 * i)
        rr = r if i % 2 == 0 else inner
        pts.append((cx + rr * math.cos(a), cy - rr * math.sin(a)))
    return pts


# ---- painting --------------------------------------------------------------------------------------

class Picture:
    """A w x h picture painted from shapes. key: the transparent colour it is drawn with (None: none);
    matte: the colour it is smoothed against; ground: a colour that fills it first."""

    def __init__(self, w, h, key=None, matte=None, ground=None, samples=6):
        self.w, self.h, self.key, self.samples = w, h, key, samples
        self.matte = matte if matte is not None else (ground if ground is not None else WHITE)
        self.colour = [[(0.0, 0.0, 0.0)] * w for _ in range(h)]  # premultiplied
        self.cover = [[0.0] * w for _ in range(h)]
        if ground is not None:
            self.paint(Rect(0, 0, w, h), ground)

    def paint(self, shape, colour):
        x0, y0, x1, y1 = shape.box()
        n = self.samples
        step = 1.0 / n
        for py in range(max(0, int(math.floor(y0))), min(self.h, int(math.ceil(y1)) + 1)):
            for px in range(max(0, int(math.floor(x0))), min(self.w, int(math.ceil(x1)) + 1)):
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        if shape.contains(px + (sx + 0.5) * step, py + (sy + 0.5) * step):
                            hits += 1
                if not hits:
                    continue
                a = hits / (n * n)
                c = self.colour[py][px]
                self.colour[py][px] = tuple(c[i] * (1 - a) + colour[i] * a for i in range(3))
                self.cover[py][px] = self.cover[py][px] * (1 - a) + a
        return self

    def pixels(self):
        """Rows of (r, g, b), top row first."""
        near = {BLACK: NEAR_BLACK, WHITE: NEAR_WHITE}
        rows = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                a = self.cover[y][x]
                if self.key is not None and a < 0.5:
                    row.append(self.key)
                    continue
                c = self.colour[y][x]
                p = tuple(max(0, min(255, round(c[i] + self.matte[i] * (1 - a)))) for i in range(3))
                if self.key is not None and p == self.key:
                    p = near[self.key]
                row.append(p)
            rows.append(row)
        return rows


# ---- BMP files ---------------------------------------------------------------------------------------

def bmp_bytes(rows, bits):
    """A bottom-up BI_RGB BMP file of the rows at 24 or 8 bits per pixel."""
    h, w = len(rows), len(rows[0])
    palette = []
    if bits == 8:
        for row in rows:
            for p in row:
                if p not in palette:
                    palette.append(p)
        assert len(palette) <= 256, "too many colours for 8 bits"
    stride = (w * bits // 8 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for p in row:
            if bits == 24:
                line += bytes((p[2], p[1], p[0]))
            else:
                line.append(palette.index(p))
        data += line + bytes(stride - len(line))
    table = b"".join(bytes((p[2], p[1], p[0], 0)) for p in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(data), 2835, 2835, len(palette), len(palette))
    return header + info + table + bytes(data)


# ---- the pictures ------------------------------------------------------------------------------------
# Each function returns a Picture; BITMAPS at the end names the file, id and depth of each.

# Slider (on black, drawn on the pale caption blue).

def slider_track():
    p = Picture(80, 30, key=BLACK, matte=PALE_CAPTION)
    p.paint(RoundRect(3, 11, 77, 19, 4), NEAR_WHITE)          # the white outline
    p.paint(RoundRect(4, 12, 76, 18, 3), (150, 150, 150))     # the grey bar
    p.paint(RoundRect(5, 13, 75, 15, 1), (112, 112, 112))     # its shaded upper half: a groove
    return p


def slider_thumb(face, light, dark, edge):
    p = Picture(20, 30, key=BLACK, matte=PALE_CAPTION)
    p.paint(RoundRect(3, 1, 17, 29, 3), edge)                 # rim
    p.paint(RoundRect(4, 2, 16, 28, 2), light)                # lit upper left edge
    p.paint(RoundRect(5, 3, 16, 28, 2), dark)                 # shaded lower right edge
    p.paint(RoundRect(5, 3, 15, 27, 2), face)
    for x in (7, 9.5, 12):                                    # three ridges to grip
        p.paint(Rect(x, 9, x + 1, 21), dark)
        p.paint(Rect(x + 1, 9, x + 1.5, 21), light)
    return p


def slider_thumb_up():
    return slider_thumb(face=(92, 92, 98), light=(150, 150, 158), dark=(52, 52, 58), edge=(36, 36, 40))


def slider_thumb_pressed():
    return slider_thumb(face=(196, 196, 202), light=(240, 240, 244), dark=(138, 138, 146), edge=(90, 90, 96))


# Toggle images, 16 x 16 on black, drawn on the pale caption blue. The struck form adds a red cross.

STRIKE_RED = (225, 0, 0)


def strike(p):
    p.paint(Stroke((3, 3), (13, 13), 2.2), STRIKE_RED)
    p.paint(Stroke((13, 3), (3, 13), 2.2), STRIKE_RED)
    return p


def padlock():
    p = Picture(16, 16, key=BLACK, matte=PALE_CAPTION)
    steel, steel_edge = (200, 200, 210), (96, 96, 108)
    shackle = Union(Arc(8, 6.5, 2.2, 4.6, 0, 180), Rect(3.4, 6.5, 5.8, 9), Rect(10.2, 6.5, 12.6, 9))
    inner = Union(Arc(8, 6.5, 2.9, 3.9, 0, 180), Rect(4.1, 6.5, 5.1, 9), Rect(10.9, 6.5, 11.9, 9))
    p.paint(shackle, steel_edge)
    p.paint(inner, steel)
    p.paint(RoundRect(2, 8, 14, 15.5, 1.5), (120, 80, 0))     # the body's rim
    p.paint(RoundRect(3, 9, 13, 14.5, 1), (240, 190, 40))     # the brass body
    p.paint(Rect(3, 9, 13, 10), (255, 222, 110))              # its lit top edge
    p.paint(Circle(8, 11.2, 1.3), (70, 45, 0))                # keyhole
    p.paint(Polygon((7.4, 11.5), (8.6, 11.5), (8.9, 13.6), (7.1, 13.6)), (70, 45, 0))
    return p


def loudspeaker():
    p = Picture(16, 16, key=BLACK, matte=PALE_CAPTION)
    body = (64, 72, 92)
    p.paint(Rect(1.5, 5.5, 5, 10.5), body)                    # the magnet
    p.paint(Polygon((4.5, 5.5), (9, 1.5), (9, 14.5), (4.5, 10.5)), body)  # the cone
    p.paint(Polygon((5.3, 6.3), (8.2, 3.6), (8.2, 6.5), (5.3, 8)), (120, 130, 156))  # light on the cone
    p.paint(Arc(9, 8, 2.0, 3.7, -50, 50), body)               # sound waves
    p.paint(Arc(9, 8, 4.6, 6.3, -50, 50), body)
    return p


def laptop():
    p = Picture(16, 16, key=BLACK, matte=PALE_CAPTION)
    p.paint(RoundRect(2.5, 1.5, 13.5, 10.5, 1), (70, 74, 84))         # lid
    p.paint(Rect(3.5, 2.5, 12.5, 9.5), (40, 120, 220))                # screen
    p.paint(Polygon((3.5, 2.5), (9, 2.5), (3.5, 7)), (90, 160, 240))  # its shine
    p.paint(Polygon((2, 10.5), (14, 10.5), (15.8, 14.2), (0.2, 14.2)), (70, 74, 84))  # base
    p.paint(Polygon((2.8, 11.2), (13.2, 11.2), (14.4, 13.2), (1.6, 13.2)), (186, 188, 196))  # keyboard deck
    p.paint(Rect(6, 12.4, 10, 13.2), (120, 122, 130))                 # touch pad
    return p


def struck(draw):
    return lambda: strike(draw())


# About button: a blue information "i", 16 x 15 on black.

def information():
    p = Picture(16, 15, key=BLACK, matte=PALE_CAPTION)
    p.paint(Circle(8, 7.5, 7.4), (16, 64, 160))               # dark rim
    p.paint(Circle(8, 7.5, 6.5), (40, 110, 220))              # the blue disc
    p.paint(Circle(7.4, 6.6, 4.6), (64, 132, 232))            # a little light from the top left
    p.paint(Circle(8, 3.9, 1.35), WHITE)                      # the dot of the i
    p.paint(Polygon((6.2, 6.2), (9.1, 6.2), (9.1, 11), (10, 11), (10, 12.2), (6, 12.2), (6, 11), (6.9, 11),
                    (6.9, 7.3), (6.2, 7.3)), WHITE)           # its stem with serifs
    return p


# Stars for the associated network: yellow five-pointed star on a white ground.

def star(size):
    def draw():
        p = Picture(size, size, ground=WHITE, samples=8)
        r = (size - 0.6) / (1 + math.cos(math.radians(36)))   # tip to tip fills the height
        r = min(r, (size - 0.6) / (2 * math.sin(math.radians(72))))
        cy = (size - r * (1 + math.cos(math.radians(36)))) / 2 + r
        pts = star_points(size / 2, cy, r)
        p.paint(Polygon(*pts), (255, 200, 0))
        p.paint(Polygon(*star_points(size / 2, cy - r * 0.08, r * 0.55)), (255, 232, 90))  # a lighter heart
        p.paint(outline(pts, 0.9 if size < 14 else 1.1), (196, 120, 0))                  # amber edge
        return p
    return draw


# Activity indicator, 42 x 42 on white, drawn on the caption blue.

def warning_triangle():
    p = Picture(42, 42, key=WHITE, matte=CAPTION)
    corners = [(21, 3.5), (39, 36.5), (3, 36.5)]
    p.paint(Polygon(*corners), (255, 204, 0))
    p.paint(outline(corners, 3.2), (40, 30, 0))               # dark rim with rounded corners
    p.paint(Polygon((19.2, 14), (22.8, 14), (22, 26.5), (20, 26.5)), (30, 24, 0))  # the "!"
    p.paint(Circle(21, 30.6, 2), (30, 24, 0))
    return p


def radio_mast():
    p = Picture(42, 42, key=WHITE, matte=CAPTION)
    steel, dark = (224, 228, 236), (120, 128, 144)
    top, left, right = (21, 12), (13, 39), (29, 39)
    # Lattice: the two legs and zigzag braces between them.
    for y0, y1 in ((16, 22), (22, 29), (29, 36)):
        xl0 = 21 - 8 * (y0 - 12) / 27
        xr1 = 21 + 8 * (y1 - 12) / 27
        xl1 = 21 - 8 * (y1 - 12) / 27
        p.paint(Stroke((xl0, y0), (xr1, y1), 1.2), dark)
        p.paint(Stroke((21 + 8 * (y0 - 12) / 27, y0), (xl1, y1), 1.2), dark)
        p.paint(Stroke((xl1, y1), (21 + 8 * (y1 - 12) / 27, y1), 1.2), dark)
    p.paint(Stroke(top, left, 2.2), steel)
    p.paint(Stroke(top, right, 2.2), steel)
    p.paint(Rect(10, 38.5, 32, 41), dark)                     # the foot
    # Waves to both sides of the tip.
    amber = (255, 186, 30)
    for r0 in (5, 10, 15):
        p.paint(Arc(21, 11, r0, r0 + 2.2, -38, 38), amber)
        p.paint(Arc(21, 11, r0, r0 + 2.2, 142, 218), amber)
    p.paint(Circle(21, 11, 3), (230, 30, 30))                 # red beacon at the tip
    p.paint(Circle(20.2, 10.2, 1.1), (255, 150, 140))
    return p


# Flags, 16 x 10, 24-bit, full bleed, drawn black-transparent on a button: no pure black anywhere.

class CrispPicture(Picture):
    """A picture whose every pixel takes the nearest of the colours painted: at 16 x 10 a detailed
    flag reads better as clean pixels than as the blends that smoothing leaves."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.colours = []

    def paint(self, shape, colour):
        self.colours.append(colour)
        return super().paint(shape, colour)

    def pixels(self):
        def nearest(p):
            return min(self.colours, key=lambda c: sum((p[i] - c[i]) ** 2 for i in range(3)))
        return [[nearest(p) for p in row] for row in super().pixels()]


def flag(*shapes, crisp=False):
    """shapes: (shape, colour) pairs, the first usually the whole field."""
    def draw():
        p = (CrispPicture if crisp else Picture)(16, 10, key=BLACK, matte=WHITE, samples=8)
        for shape, colour in shapes:
            p.paint(shape, colour)
        return p
    return draw


def bands(colours, vertical=False):
    """Equal stripes, snapped to whole pixels where they nearly fall on them."""
    n = len(colours)
    out = []
    for i, c in enumerate(colours):
        if vertical:
            out.append((Rect(round(16 * i / n), 0, round(16 * (i + 1) / n), 10), c))
        else:
            out.append((Rect(0, round(10 * i / n), 16, round(10 * (i + 1) / n)), c))
    return out


def nordic(field, cross, inner=None):
    """A Scandinavian cross on whole pixels, its upright left of centre as on the real flags: with an
    inner cross (Norway) the cross is 4 pixels wide with a 2-pixel inner one, otherwise 2 pixels."""
    if inner:
        return [(Rect(0, 0, 16, 10), field), (Rect(4, 0, 8, 10), cross), (Rect(0, 3, 16, 7), cross),
                (Rect(5, 0, 7, 10), inner), (Rect(0, 4, 16, 6), inner)]
    return [(Rect(0, 0, 16, 10), field), (Rect(5, 0, 7, 10), cross), (Rect(0, 4, 16, 6), cross)]


RED, FLAG_WHITE, BLUE = (206, 17, 38), (255, 255, 255), (0, 57, 166)

FLAG_UK = flag(
    (Rect(0, 0, 16, 10), (1, 33, 105)),
    (Stroke((0, 0), (16, 10), 2.6), FLAG_WHITE),              # St Andrew's saltire, white
    (Stroke((16, 0), (0, 10), 2.6), FLAG_WHITE),
    (Stroke((0, 0), (16, 10), 0.9), (200, 16, 46)),           # St Patrick's, red
    (Stroke((16, 0), (0, 10), 0.9), (200, 16, 46)),
    (Rect(6, 0, 10, 10), FLAG_WHITE),                         # St George's cross: white edge, red cross
    (Rect(0, 3, 16, 7), FLAG_WHITE),
    (Rect(7, 0, 9, 10), (200, 16, 46)),
    (Rect(0, 4, 16, 6), (200, 16, 46)),
    crisp=True,
)
FLAG_FRANCE = flag(*bands([(0, 35, 149), FLAG_WHITE, (237, 41, 57)], vertical=True))
FLAG_ITALY = flag(*bands([(0, 146, 70), FLAG_WHITE, (206, 43, 55)], vertical=True))
FLAG_GERMANY = flag(*bands([NEAR_BLACK, (221, 0, 0), (255, 206, 0)]))  # near-black: see the top of the file
FLAG_HUNGARY = flag(*bands([(205, 42, 62), FLAG_WHITE, (67, 111, 77)]))
FLAG_RUSSIA = flag(*bands([FLAG_WHITE, (0, 57, 166), (213, 43, 30)]))
FLAG_NETHERLANDS = flag(*bands([(174, 28, 40), FLAG_WHITE, (33, 70, 139)]))
FLAG_POLAND = flag((Rect(0, 0, 16, 5), FLAG_WHITE), (Rect(0, 5, 16, 10), (220, 20, 60)))
FLAG_CZECH = flag(
    (Rect(0, 0, 16, 5), FLAG_WHITE),
    (Rect(0, 5, 16, 10), (215, 20, 26)),
    (Polygon((0, 0), (8, 5), (0, 10)), (17, 69, 126)),
)
FLAG_SWEDEN = flag(*nordic((0, 106, 167), (254, 204, 0)))
FLAG_DENMARK = flag(*nordic((200, 16, 46), FLAG_WHITE))
FLAG_NORWAY = flag(*nordic((186, 12, 47), FLAG_WHITE, inner=(0, 32, 91)))
FLAG_SPAIN = flag(
    (Rect(0, 0, 16, 10), (170, 21, 27)),
    (Rect(0, 2.5, 16, 7.5), (241, 191, 0)),                   # the yellow band, twice the red ones
    (RoundRect(3.5, 3.5, 6.5, 6.8, 0.8), (173, 21, 25)),      # the arms, as a small shield
    (Rect(4.5, 4.3, 5.5, 5.8), (241, 191, 0)),
)
FLAG_PORTUGAL = flag(
    (Rect(0, 0, 16, 10), (218, 41, 28)),
    (Rect(0, 0, 6.4, 10), (4, 106, 56)),                      # green at the hoist, two fifths
    (Circle(6.4, 5, 2.9), (255, 225, 0)),                     # the armillary sphere
    (Circle(6.4, 5, 1.9), (218, 41, 28)),                     # the shield on it
    (RoundRect(5.6, 4.0, 7.2, 6.2, 0.4), FLAG_WHITE),
    crisp=True,
)

# file name, resource id, bits per pixel, picture
BITMAPS = [
    ("slider_track.bmp", 150, 24, slider_track),
    ("slider_thumb_pressed.bmp", 151, 24, slider_thumb_pressed),
    ("slider_thumb.bmp", 152, 24, slider_thumb_up),
    ("lock.bmp", 153, 24, padlock),
    ("lock_off.bmp", 154, 24, struck(padlock)),
    ("sound.bmp", 155, 24, loudspeaker),
    ("sound_off.bmp", 156, 24, struck(loudspeaker)),
    ("peer_off.bmp", 158, 8, struck(laptop)),
    ("peer.bmp", 159, 8, laptop),
    ("about.bmp", 164, 24, information),
    ("flag_portugal.bmp", 170, 24, FLAG_PORTUGAL),
    ("flag_france.bmp", 171, 24, FLAG_FRANCE),
    ("flag_uk.bmp", 172, 24, FLAG_UK),
    ("flag_hungary.bmp", 173, 24, FLAG_HUNGARY),
    ("flag_poland.bmp", 174, 24, FLAG_POLAND),
    ("flag_russia.bmp", 176, 24, FLAG_RUSSIA),
    ("flag_germany.bmp", 177, 24, FLAG_GERMANY),
    ("flag_netherlands.bmp", 178, 24, FLAG_NETHERLANDS),
    ("flag_sweden.bmp", 179, 24, FLAG_SWEDEN),
    ("flag_czech.bmp", 180, 24, FLAG_CZECH),
    ("flag_denmark.bmp", 181, 24, FLAG_DENMARK),
    ("flag_italy.bmp", 182, 24, FLAG_ITALY),
    ("flag_norway.bmp", 183, 24, FLAG_NORWAY),
    ("warning.bmp", 185, 24, warning_triangle),
    ("scanning.bmp", 186, 24, radio_mast),
    ("star18.bmp", 187, 24, star(18)),
    ("star10.bmp", 188, 24, star(10)),
    ("star14.bmp", 189, 24, star(14)),
    ("flag_spain.bmp", 190, 24, FLAG_SPAIN),
]


def write_or_check(files, check, tool):
    """Writes each (path, make) pair's bytes to its path, or with check lists those whose file differs
    and exits 1 if any does."""
    stale = []
    for path, make in files:
        data = make()
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(path)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("not what %s makes (run it and commit the result): %s" % (tool, ", ".join(stale)))
        sys.exit(1)


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = args[0] if args else os.path.join(root, "src", "res", "bitmaps")
    files = [(os.path.join(folder, name), lambda draw=draw, bits=bits: bmp_bytes(draw().pixels(), bits))
             for name, _, bits, draw in BITMAPS]
    write_or_check(files, check, "tools/make_bitmaps.py")

if __name__ == "__main__":
    main()
