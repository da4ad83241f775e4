# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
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


def quaver_parts(ox, oy, scale):
    """A beamed pair of quavers with their heads at the bottom left, as primitive shapes:
    ("ellipse", cx, cy, rx, ry, angle), ("box", cx, cy, half width, half height) and
    ("polygon", points). The raster and the scalable icon are both drawn from these."""
    heads = [(ox + 0.0 * scale, oy), (ox + 11.0 * scale, oy - 2.6 * scale)]
    stem_top = [oy - 15.5 * scale, oy - 18.1 * scale]
    rx, ry = 3.5 * scale, 2.55 * scale
    parts = []
    for (hx, hy), top in zip(heads, stem_top):
        parts.append(("ellipse", hx, hy, rx, ry, math.radians(-22)))
        sx = hx + rx * 0.78
        parts.append(("box", sx, (hy + top) / 2, 0.75 * scale, (hy - top) / 2))
    (x1, _), (x2, _) = heads
    b1x, b2x = x1 + rx * 0.78 - 0.75 * scale, x2 + rx * 0.78 + 0.75 * scale
    parts.append(("polygon", [(b1x, stem_top[0]), (b2x, stem_top[1]),
                              (b2x, stem_top[1] + 3.4 * scale), (b1x, stem_top[0] + 3.4 * scale)]))
    return parts


def quaver_gold(oy, scale):
    """The rich quavers' vertical gradient: its top, its bottom and the two colours."""
    return oy - 18.0 * scale, oy + 2.55 * scale, (255.0, 236.0, 150.0), (214.0, 140.0, 30.0)


def _sdf(part):
    kind = part[0]
    if kind == "ellipse":
        return sd_ellipse(*part[1:])
    if kind == "box":
        return sd_box(*part[1:])
    return sd_polygon(part[1])


def quavers(canvas, ox, oy, scale, fill, outline, rich=False):
    """A beamed pair of quavers with their heads at the bottom left."""
    shapes = [_sdf(part) for part in quaver_parts(ox, oy, scale)]

    def shape(x, y):
        return min(f(x, y) for f in shapes)

    if outline is not None:
        canvas.draw(lambda x, y: shape(x, y) - 1.0, _full(canvas.width), outline)
    if rich:
        top, bottom, light, deep = quaver_gold(oy, scale)

        def gold(x, y):
            return mix(light, deep, (y - top) / (bottom - top))

        canvas.draw(shape, _full(canvas.width), gold)
    else:
        canvas.draw(shape, _full(canvas.width), fill)


# The rich record's colours and proportions, shared by the raster and the scalable icon.
RECORD_BODY = (16.0, 14.0, 22.0)
SHEEN = (150.0, 150.0, 170.0)
SHEEN_STRENGTH = 0.55
SHEEN_TURN = math.radians(40)
SHEEN_POWER = 10
GROOVES = (0.62, 0.84)  # radii, as parts of the record's
GROOVE = (80.0, 80.0, 90.0)
GROOVE_HALF_WIDTH = 0.45
GROOVE_OPACITY = 0.9
LABEL = 0.36
LABEL_LIGHT = (235.0, 70.0, 60.0)
LABEL_DEEP = (150.0, 20.0, 40.0)
LABEL_SPREAD = 1.4  # the label's gradient reaches this many label radii from its light spot
SPINDLE = 0.9

# The main icon: the record behind, the quavers in front, in the 32-unit frame.
MAIN_RECORD = (19.8, 12.6, 11.8)
MAIN_QUAVERS = (5.8, 27.0, 0.78)


def sheen(th):
    """The rich record's sheen at an angle round its centre, 0 to 1."""
    return abs(math.cos(th + SHEEN_TURN)) ** SHEEN_POWER


def record(canvas, cx, cy, r, rich=False):
    disc = sd_circle(cx, cy, r)
    canvas.draw(disc, _full(canvas.width), RECORD_BODY if rich else BLACK)
    if rich:
        canvas.modulate(disc, _full(canvas.width),
                        lambda x, y, c, a: mix(c, SHEEN,
                                               SHEEN_STRENGTH * sheen(math.atan2(y - cy, x - cx))))
    # Grooves and a sheen across two opposite quarters.
    if rich:
        for part in GROOVES:
            canvas.draw(sd_ring(cx, cy, r * part, GROOVE_HALF_WIDTH), _full(canvas.width), GROOVE,
                        GROOVE_OPACITY)
    else:
        canvas.draw(sd_ring(cx, cy, r * 0.66, 0.5), _full(canvas.width), GREY)
        for a0 in (-50.0, 130.0):
            arc = [(cx + r * 0.84 * math.cos(math.radians(a)), cy - r * 0.84 * math.sin(
                math.radians(a)), 0.5) for a in range(int(a0) - 24, int(a0) + 25, 4)]
            f, bbox = sd_stroke(arc)
            canvas.draw(f, bbox, SILVER)
    label = r * LABEL
    if rich:
        canvas.draw(sd_circle(cx, cy, label), _full(canvas.width),
                    lambda x, y: mix(LABEL_LIGHT, LABEL_DEEP,
                                     (math.hypot(x - cx + 1, y - cy + 1)) / (label * LABEL_SPREAD)))
    else:
        canvas.draw(sd_circle(cx, cy, label), _full(canvas.width), RED)
    canvas.draw(sd_circle(cx, cy, SPINDLE), _full(canvas.width), BLACK)


def draw_main(canvas, rich):
    record(canvas, *MAIN_RECORD, rich)
    quavers(canvas, *MAIN_QUAVERS, YELLOW, BLACK, rich)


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


class Scaled:
    """A canvas of size x size pixels that the drawings address in the icon's 32-unit frame, so
    that one drawing makes the icon at every size a desktop asks for."""

    def __init__(self, size, colour):
        self.s = size / SIZE
        self.width = self.height = SIZE
        self.canvas = Canvas(size, size, colour)

    def _scaled(self, sdf):
        s = self.s
        return lambda x, y: sdf(x / s, y / s) * s

    def draw(self, sdf, bbox, paint, opacity=1.0, soft=1.0):
        s = self.s
        p = paint if not callable(paint) else (lambda x, y: paint(x / s, y / s))
        self.canvas.draw(self._scaled(sdf), [v * s for v in bbox], p, opacity, soft)

    def modulate(self, sdf, bbox, func):
        s = self.s
        self.canvas.modulate(self._scaled(sdf), [v * s for v in bbox],
                             lambda x, y, c, a: func(x / s, y / s, c, a))

    def pixel(self, x, y):
        return self.canvas.pixel(x, y)


def _alpha(draw, size=SIZE):
    """Renders a drawing over black and over white; the difference gives each pixel's coverage,
    so the drawing needs no alpha channel of its own."""
    over_black = Scaled(size, (0.0, 0.0, 0.0))
    over_white = Scaled(size, (255.0, 255.0, 255.0))
    draw(over_black)
    draw(over_white)
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            b = over_black.pixel(x, y)
            w = over_white.pixel(x, y)
            a = max(0.0, min(1.0, 1.0 - (w[1] - b[1]) / 255.0))
            c = tuple(min(255.0, v / a) if a > 0.0 else 0.0 for v in b)
            row.append((c, a))
        out.append(row)
    return out


def _png(rich):
    return imagefiles.png_rgba([[tuple(int(v + 0.5) for v in c) + (int(a * 255 + 0.5),)
                                 for c, a in row] for row in rich])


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
    return ico, _png(_alpha(lambda c: draw_main(c, True)))


# The sizes of the freedesktop hicolor theme that desktops look for an application's icon in.
HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def hicolor_icon(size):
    """The main icon's full-colour drawing as a PNG of size x size pixels; at 32 it is the
    program's own MainIcon.png."""
    return _png(_alpha(lambda c: draw_main(c, True), size))


def _colour(c):
    return "#%02x%02x%02x" % tuple(int(v + 0.5) for v in c)


def _n(v):
    return ("%.3f" % v).rstrip("0").rstrip(".")


def _svg_part(part):
    kind = part[0]
    if kind == "ellipse":
        _, cx, cy, rx, ry, angle = part
        return (f'<ellipse cx="{_n(cx)}" cy="{_n(cy)}" rx="{_n(rx)}" ry="{_n(ry)}" '
                f'transform="rotate({_n(math.degrees(angle))} {_n(cx)} {_n(cy)})"/>')
    if kind == "box":
        _, cx, cy, hw, hh = part
        return (f'<rect x="{_n(cx - hw)}" y="{_n(cy - hh)}" width="{_n(2 * hw)}" '
                f'height="{_n(2 * hh)}"/>')
    points = " ".join(f"{_n(x)},{_n(y)}" for x, y in part[1])
    return f'<polygon points="{points}"/>'


def main_icon_svg(wedges=240):
    """The main icon's full-colour drawing as a scalable SVG, from the same shapes and colours.
    The record's sheen, which varies round the centre, is a fan of thin wedges, since SVG has
    no gradient round a point."""
    cx, cy, r = MAIN_RECORD
    ox, oy, scale = MAIN_QUAVERS
    label = r * LABEL
    top, bottom, light, deep = quaver_gold(oy, scale)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">',
           "<defs>",
           f'<radialGradient id="label" gradientUnits="userSpaceOnUse" cx="{_n(cx - 1)}" '
           f'cy="{_n(cy - 1)}" r="{_n(label * LABEL_SPREAD)}">'
           f'<stop offset="0" stop-color="{_colour(LABEL_LIGHT)}"/>'
           f'<stop offset="1" stop-color="{_colour(LABEL_DEEP)}"/></radialGradient>',
           f'<linearGradient id="gold" gradientUnits="userSpaceOnUse" x1="0" y1="{_n(top)}" '
           f'x2="0" y2="{_n(bottom)}"><stop offset="0" stop-color="{_colour(light)}"/>'
           f'<stop offset="1" stop-color="{_colour(deep)}"/></linearGradient>',
           "</defs>",
           f'<circle cx="{_n(cx)}" cy="{_n(cy)}" r="{_n(r)}" fill="{_colour(RECORD_BODY)}"/>',
           f'<g fill="{_colour(SHEEN)}">']
    step = 2 * math.pi / wedges
    for i in range(wedges):
        a0, a1 = i * step, (i + 1) * step
        opacity = SHEEN_STRENGTH * sheen((a0 + a1) / 2)
        if opacity < 0.004:
            continue
        # A hair of overlap keeps the seams between neighbouring wedges from showing.
        a0 -= step * 0.1
        a1 += step * 0.1
        x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        out.append(f'<path d="M{_n(cx)},{_n(cy)}L{_n(x0)},{_n(y0)}A{_n(r)},{_n(r)} 0 0 1 '
                   f'{_n(x1)},{_n(y1)}Z" fill-opacity="{_n(opacity)}"/>')
    out.append("</g>")
    out.append(f'<g fill="none" stroke="{_colour(GROOVE)}" '
               f'stroke-width="{_n(2 * GROOVE_HALF_WIDTH)}" stroke-opacity="{_n(GROOVE_OPACITY)}">')
    for part in GROOVES:
        out.append(f'<circle cx="{_n(cx)}" cy="{_n(cy)}" r="{_n(r * part)}"/>')
    out.append("</g>")
    out.append(f'<circle cx="{_n(cx)}" cy="{_n(cy)}" r="{_n(label)}" fill="url(#label)"/>')
    out.append(f'<circle cx="{_n(cx)}" cy="{_n(cy)}" r="{_n(SPINDLE)}" fill="#000000"/>')
    parts = [_svg_part(p) for p in quaver_parts(ox, oy, scale)]
    # The outline is every part widened by one unit, as the raster's distance minus one.
    out.append('<g fill="#000000" stroke="#000000" stroke-width="2" stroke-linejoin="round">')
    out += parts
    out.append("</g>")
    out.append('<g fill="url(#gold)">')
    out += parts
    out.append("</g>")
    out.append("</svg>")
    return ("\n".join(out) + "\n").encode()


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
