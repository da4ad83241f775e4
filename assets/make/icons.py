# Lorvane — the suite's main menu.
"""The program's two small pictures. The main icon is a record with a pair of quavers in front
of it; the About box's picture is a sheet of music with a record behind it. Both are drawn in
the standard 16 colours, so each shape takes one of those colours and only its anti-aliased edge
is left for the palette to settle."""

import math

import imagefiles
from motifs import sd_stroke
from raster import Canvas, mix, sd_box, sd_circle, sd_ellipse, sd_polygon, sd_rect, sd_ring

SIZE = 32
BLACK = (0.0, 0.0, 0.0)
DARK_RED = (128.0, 0.0, 0.0)
OLIVE = (128.0, 128.0, 0.0)
NAVY = (0.0, 0.0, 128.0)
SILVER = (192.0, 192.0, 192.0)
GREY = (128.0, 128.0, 128.0)
RED = (255.0, 0.0, 0.0)
YELLOW = (255.0, 255.0, 0.0)
WHITE = (255.0, 255.0, 255.0)


def _full(size=SIZE):
    return (0, 0, size, size)


def quavers(canvas, ox, oy, scale, fill, outline, rich=False):
    """A beamed pair of quavers with their heads at the bottom left."""
    heads = [(ox + 0.0 * scale, oy), (ox + 11.0 * scale, oy - 2.6 * scale)]
    stem_top = [oy - 15.5 * scale, oy - 18.1 * scale]
    rx, ry = 3.5 * scale, 2.55 * scale
    shapes = []
    for (hx, hy), top in zip(heads, stem_top):
        shapes.append(sd_ellipse(hx, hy, rx, ry, math.radians(-22)))
        sx = hx + rx * 0.78
        shapes.append(sd_box(sx, (hy + top) / 2, 0.75 * scale, (hy - top) / 2))
    (x1, _), (x2, _) = heads
    b1x, b2x = x1 + rx * 0.78 - 0.75 * scale, x2 + rx * 0.78 + 0.75 * scale
    shapes.append(sd_polygon([(b1x, stem_top[0]), (b2x, stem_top[1]),
                              (b2x, stem_top[1] + 3.4 * scale), (b1x, stem_top[0] + 3.4 * scale)]))

    def shape(x, y):
        return min(f(x, y) for f in shapes)

    if outline is not None:
        canvas.draw(lambda x, y: shape(x, y) - 1.0, _full(canvas.width), outline)
    if rich:
        top = oy - 18.0 * scale

        def gold(x, y):
            return mix((255.0, 236.0, 150.0), (214.0, 140.0, 30.0), (y - top) / (oy + ry - top))

        canvas.draw(shape, _full(canvas.width), gold)
    else:
        canvas.draw(shape, _full(canvas.width), fill)


def record(canvas, cx, cy, r, rich=False):
    disc = sd_circle(cx, cy, r)
    canvas.draw(disc, _full(canvas.width), (16.0, 14.0, 22.0) if rich else BLACK)
    if rich:
        def sheen(x, y):
            th = math.atan2(y - cy, x - cx)
            return abs(math.cos(th + math.radians(40))) ** 10

        canvas.modulate(disc, _full(canvas.width),
                        lambda x, y, c, a: mix(c, (150.0, 150.0, 170.0), 0.55 * sheen(x, y)))
    # Grooves and a sheen across two opposite quarters.
    if rich:
        for rr in (r * 0.62, r * 0.84):
            canvas.draw(sd_ring(cx, cy, rr, 0.45), _full(canvas.width), (80.0, 80.0, 90.0), 0.9)
    else:
        canvas.draw(sd_ring(cx, cy, r * 0.66, 0.5), _full(canvas.width), GREY)
        for a0 in (-50.0, 130.0):
            arc = [(cx + r * 0.84 * math.cos(math.radians(a)), cy - r * 0.84 * math.sin(
                math.radians(a)), 0.5) for a in range(int(a0) - 24, int(a0) + 25, 4)]
            f, bbox = sd_stroke(arc)
            canvas.draw(f, bbox, SILVER)
    label = r * 0.36
    if rich:
        canvas.draw(sd_circle(cx, cy, label), _full(canvas.width),
                    lambda x, y: mix((235.0, 70.0, 60.0), (150.0, 20.0, 40.0),
                                     (math.hypot(x - cx + 1, y - cy + 1)) / (label * 1.4)))
    else:
        canvas.draw(sd_circle(cx, cy, label), _full(canvas.width), RED)
    canvas.draw(sd_circle(cx, cy, 0.9), _full(canvas.width), BLACK)


def draw_main(canvas, rich):
    record(canvas, 19.8, 12.6, 11.8, rich)
    quavers(canvas, 5.8, 27.0, 0.78, YELLOW, BLACK, rich)


class Supersampled:
    """A canvas drawn at several times the icon's size with hard edges; each icon pixel then
    takes the colour that covers most of it. Classic 16-colour icons are drawn pixel by pixel
    with no blending, and this keeps their crisp look where averaging would leave grey fringes
    of unrelated palette colours."""

    KEY = (1.0, 254.0, 3.0)

    def __init__(self, factor=6, background=None):
        self.s = factor
        self.width = self.height = SIZE
        self.canvas = Canvas(SIZE * factor, SIZE * factor, background or self.KEY)

    def _scaled(self, sdf):
        s = self.s
        return lambda x, y: sdf(x / s, y / s) * s

    def draw(self, sdf, bbox, paint, opacity=1.0, soft=1.0):
        s = self.s
        p = paint if not callable(paint) else (lambda x, y: paint(x / s, y / s))
        self.canvas.draw(self._scaled(sdf), [v * s for v in bbox], p, 1.0, soft=0.02)

    def fill(self, paint):
        s = self.s
        self.canvas.fill(lambda x, y: paint(x / s, y / s))

    def indices(self):
        """Each pixel's winning palette index, or None where the background shows."""
        s = self.s
        lookup = {}
        out = []
        for y in range(SIZE):
            row = []
            for x in range(SIZE):
                votes = {}
                for sy in range(s):
                    for sx in range(s):
                        c = self.canvas.pixel(x * s + sx, y * s + sy)
                        c = tuple(int(v + 0.5) for v in c)
                        if c not in lookup:
                            lookup[c] = None if c == tuple(int(v) for v in self.KEY) else \
                                _nearest16(c)
                        k = lookup[c]
                        votes[k] = votes.get(k, 0) + 1
                row.append(max(votes.items(), key=lambda kv: (kv[1], kv[0] is not None))[0])
            out.append(row)
        return out


def _alpha(draw):
    """Renders a drawing over black and over white; the difference gives each pixel's coverage,
    so the drawing needs no alpha channel of its own."""
    over_black = Canvas(SIZE, SIZE, (0.0, 0.0, 0.0))
    over_white = Canvas(SIZE, SIZE, (255.0, 255.0, 255.0))
    draw(over_black)
    draw(over_white)
    out = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            b = over_black.pixel(x, y)
            w = over_white.pixel(x, y)
            a = max(0.0, min(1.0, 1.0 - (w[1] - b[1]) / 255.0))
            c = tuple(min(255.0, v / a) if a > 0.0 else 0.0 for v in b)
            row.append((c, a))
        out.append(row)
    return out


def _nearest16(c):
    best, bd = 0, float("inf")
    for i, (r, g, b) in enumerate(imagefiles.STANDARD16):
        d = 0.30 * (r - c[0]) ** 2 + 0.59 * (g - c[1]) ** 2 + 0.16 * (b - c[2]) ** 2
        if d < bd:
            best, bd = i, d
    return best


def main_icon():
    """The main icon as a 16-colour ICO with its mask, and the same drawing in full colour as a
    PNG for desktops that take one."""
    flat = Supersampled()
    draw_main(flat, False)
    picked = flat.indices()
    indices = [[k or 0 for k in row] for row in picked]
    opaque = [[k is not None for k in row] for row in picked]
    ico = imagefiles.ico4(indices, opaque)
    rich = _alpha(lambda c: draw_main(c, True))
    png = imagefiles.png_rgba([[tuple(int(v + 0.5) for v in c) + (int(a * 255 + 0.5),)
                                for c, a in row] for row in rich])
    return ico, png


def draw_about(canvas):
    canvas.fill(lambda x, y: SILVER)
    record(canvas, 10.5, 21.5, 9.5)
    # A sheet of music with a folded corner.
    page = sd_polygon([(12.0, 2.0), (25.0, 2.0), (30.0, 7.0), (30.0, 30.0), (12.0, 30.0)])
    canvas.draw(lambda x, y: page(x, y) - 1.0, _full(), BLACK)
    canvas.draw(page, _full(), WHITE)
    fold = sd_polygon([(25.0, 2.0), (30.0, 7.0), (25.0, 7.0)])
    canvas.draw(lambda x, y: fold(x, y) - 0.5, _full(), BLACK)
    canvas.draw(fold, _full(), SILVER)
    for y0 in (9, 20):
        for k in range(5):
            yy = y0 + k * 2
            canvas.draw(sd_rect(14.0, yy, 28.0, yy + 1.0), _full(), GREY)
    # Two crotchets on the upper staff and a quaver pair on the lower one.
    for hx, hy, top in ((18.0, 16.5, 9.5), (24.0, 12.5, 6.0)):
        canvas.draw(sd_ellipse(hx, hy, 2.2, 1.6, math.radians(-22)), _full(), BLACK)
        canvas.draw(sd_rect(hx + 1.2, top, hx + 2.2, hy), _full(), BLACK)
    quavers(canvas, 17.5, 27.0, 0.55, NAVY, None)


def program_icon():
    canvas = Supersampled(background=SILVER)
    draw_about(canvas)
    return imagefiles.bmp4(canvas.indices())
