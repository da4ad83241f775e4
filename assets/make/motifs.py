# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Musical things drawn with the rasteriser: a record, a piano keyboard and, for the day
pictures, a guitar, notes on a staff, a drum, headphones, a microphone and a metronome. Each
function draws into a box given by its centre and size."""

import math

from raster import (clamp, mix, sd_box, sd_capsule, sd_circle, sd_ellipse, sd_intersect,
                    sd_polygon, sd_rect, sd_ring, sd_smooth_union, sd_subtract, sd_translate,
                    sd_union, shade)


def vinyl(canvas, cx, cy, r, label, label2, sheen, sheen_angle, base=(13.0, 11.0, 19.0),
          name=None):
    """A record seen from above: fine grooves, a few track gaps, the anisotropic sheen that a
    light gives a grooved disc, a coloured label and the spindle hole."""
    disc = sd_circle(cx, cy, r)
    label_r = r * 0.34
    gaps = (0.52, 0.64, 0.77, 0.9)

    def paint(x, y):
        dx, dy = x - cx, y - cy
        rr = math.hypot(dx, dy)
        th = math.atan2(dy, dx)
        t = rr / r
        groove = 0.5 + 0.5 * math.sin(rr * 2.7)
        c = (base[0] + groove * 6.0, base[1] + groove * 5.0, base[2] + groove * 7.0)
        for g in gaps:
            gd = abs(t - g) * r
            if gd < 1.6:
                c = mix(c, (2.0, 2.0, 4.0), 0.6 * (1.0 - gd / 1.6))
        s = abs(math.cos(th - sheen_angle)) ** 14 * (0.3 + 0.7 * t)
        s2 = abs(math.cos(th - sheen_angle - math.pi / 2)) ** 30 * 0.35 * t
        c = mix(c, sheen, clamp(0.42 * s + s2 * 0.5))
        # A lit rim where the sky behind catches the edge.
        edge = r - rr
        if edge < 2.5:
            c = mix(c, shade(sheen, 0.8), 0.35 * (1.0 - edge / 2.5))
        return c

    canvas.draw(disc, (cx - r, cy - r, cx + r, cy + r), paint)
    # The smooth ring of the run-in and the label.
    canvas.draw(sd_ring(cx, cy, label_r + 4.5, 3.0), (cx - r, cy - r, cx + r, cy + r),
                (24.0, 22.0, 32.0), 0.8)

    def label_paint(x, y):
        dx, dy = x - cx, y - cy
        t = math.hypot(dx - label_r * 0.3, dy - label_r * 0.35) / (label_r * 1.6)
        return mix(label2, label, clamp(t))

    box = (cx - label_r, cy - label_r, cx + label_r, cy + label_r)
    canvas.draw(sd_circle(cx, cy, label_r), box, label_paint)
    canvas.draw(sd_ring(cx, cy, label_r - 2.2, 0.55), box, (255.0, 214.0, 130.0), 0.8)
    canvas.draw(sd_ring(cx, cy, label_r * 0.2, 0.4), box, (255.0, 214.0, 130.0), 0.45)
    if name:
        from strokefont import TextShape, measure

        size = label_r * 0.024
        width = measure(name, size, 0.6)
        text = TextShape(name, cx - width / 2, cy - label_r * 0.36, size, max(0.5, size * 0.55),
                         spacing=0.6)
        canvas.draw_field(text.field(2, canvas.width, canvas.height), (255.0, 214.0, 130.0), 0.9)
    canvas.draw(sd_circle(cx, cy, max(1.6, r * 0.03)), box, (8.0, 6.0, 10.0))


def keyboard(canvas, x0, top, x1, bottom, key_width, first, tint, reflect):
    """A piano keyboard under a glossy fallboard, lit from the front. first is the white key
    the left edge starts with, 0 for C."""
    board = 7.0
    ky = top + board
    kh = bottom - ky
    w = canvas.width

    # The fallboard mirrors the sky dimly.
    def board_paint(x, y):
        c = reflect(x, y)
        v = (y - top) / board
        return mix((c[0] * 0.3 + 8, c[1] * 0.3 + 7, c[2] * 0.3 + 12), (4.0, 3.0, 6.0), v * 0.7)

    canvas.draw(sd_rect(x0 - 2, top, x1 + 2, ky), (x0, top, x1, ky), board_paint)
    canvas.draw(sd_rect(x0 - 2, top - 0.3, x1 + 2, top + 0.9), (x0, top - 1, x1, top + 2),
                mix(tint, (255.0, 255.0, 255.0), 0.3), 0.7)

    ivory = (246.0, 241.0, 232.0)
    for y in range(int(ky), int(bottom) + 1):
        if y >= canvas.height:
            break
        v = clamp((y + 0.5 - ky) / kh)
        for x in range(int(x0), int(x1)):
            u = (x + 0.5 - x0) / key_width
            frac = u - math.floor(u)
            edge = min(frac, 1.0 - frac) * key_width
            c = mix(ivory, tint, 0.16 + 0.1 * v)
            c = shade(c, 0.84 + 0.16 * math.sin(v * math.pi * 0.9 + 0.2))
            # The fallboard's shadow on the back of the keys.
            c = shade(c, 1.0 - 0.55 * math.exp(-(y + 0.5 - ky) / 3.0))
            if edge < 1.2:
                c = mix(c, (70.0, 56.0, 66.0), clamp(1.2 - edge) * 0.85)
            canvas.r[y * w + x], canvas.g[y * w + x], canvas.b[y * w + x] = c

    black_len = kh * 0.6
    bw = key_width * 0.56
    k = 0
    while x0 + k * key_width < x1 + key_width:
        if (first + k) % 7 in (0, 1, 3, 4, 5):
            bx = x0 + (k + 1) * key_width
            shadow = sd_box(bx + 2.0, ky + black_len / 2 + 2.0, bw / 2, black_len / 2, 1.5)
            canvas.draw(shadow, (bx - bw, ky, bx + bw + 4, ky + black_len + 5), (30.0, 20.0, 30.0),
                        0.35, soft=4.0)
            body = sd_box(bx, ky + black_len / 2 - 1.0, bw / 2, black_len / 2 + 1.0, 1.4)

            def black_paint(x, y, bx=bx):
                v = (y - ky) / black_len
                c = mix((30.0, 27.0, 36.0), (12.0, 10.0, 16.0), v)
                if v > 0.86:
                    c = mix((62.0, 56.0, 70.0), tint, 0.12)
                side = abs(x - bx) / (bw / 2)
                if side > 0.72:
                    c = shade(c, 1.35)
                return c

            canvas.draw(body, (bx - bw, ky - 1, bx + bw, ky + black_len + 1), black_paint)
            hl = sd_capsule(bx - bw / 2 + 2.2, ky + 2.0, bx - bw / 2 + 2.2, ky + black_len * 0.8,
                            0.5)
            canvas.draw(hl, (bx - bw, ky, bx, ky + black_len), mix(tint, (255.0, 255.0, 255.0),
                                                                   0.5), 0.25)
        k += 1


def catmull_rom(points, steps=8):
    """A smooth curve through points given as tuples; every component is interpolated, so a
    stroke width can ride along with the coordinates."""
    out = []
    pts = [points[0]] + list(points) + [points[-1]]
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(
                0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2
                       + (-a + 3 * b - 3 * c + d) * t3)
                for a, b, c, d in zip(p0, p1, p2, p3)))
    out.append(points[-1])
    return out


def sd_stroke(path):
    """A stroke of varying width along a path of (x, y, half_width) points."""
    segs = []
    for (ax, ay, ar), (bx, by, br) in zip(path, path[1:]):
        dx, dy = bx - ax, by - ay
        l2 = dx * dx + dy * dy
        segs.append((ax, ay, dx, dy, 1.0 / l2 if l2 else 0.0, ar, br - ar))
    xs = [p[0] for p in path]
    ys = [p[1] for p in path]
    pad = max(p[2] for p in path) + 1
    bbox = (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)

    def d(x, y):
        best = 1e9
        for ax, ay, dx, dy, inv, ar, dr in segs:
            t = ((x - ax) * dx + (y - ay) * dy) * inv
            t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
            v = math.hypot(x - ax - t * dx, y - ay - t * dy) - (ar + dr * t)
            if v < best:
                best = v
        return best

    return d, bbox


# The centre line of a treble clef in staff gaps (x right, y up from the bottom line) with the
# stroke's half width: from the ball of the tail up the spine, round the top loop and down into
# the spiral that circles the G line.
TREBLE = [
    (-0.55, -1.05, 0.30), (-0.35, -1.45, 0.16), (0.15, -1.6, 0.12), (0.55, -1.3, 0.10),
    (0.62, -0.6, 0.09), (0.55, 0.8, 0.09), (0.42, 2.6, 0.09), (0.38, 3.9, 0.09),
    (0.55, 4.8, 0.08), (0.85, 5.55, 0.07), (0.9, 6.05, 0.06), (0.68, 6.3, 0.06),
    (0.38, 5.95, 0.08), (0.12, 5.2, 0.12), (-0.2, 4.35, 0.17), (-0.62, 3.45, 0.21),
    (-0.95, 2.6, 0.22), (-1.08, 1.75, 0.21), (-0.9, 0.9, 0.18), (-0.45, 0.3, 0.14),
    (0.15, 0.05, 0.11), (0.75, 0.2, 0.10), (1.15, 0.65, 0.11), (1.28, 1.25, 0.13),
    (1.08, 1.85, 0.13), (0.62, 2.12, 0.11), (0.15, 2.0, 0.09), (-0.15, 1.65, 0.08),
    (-0.18, 1.2, 0.07), (0.05, 0.9, 0.06),
]


def treble_clef(canvas, x, bottom_line, gap, colour, opacity=1.0, dx=0.0, dy=0.0):
    path = [(x + u * gap + dx, bottom_line - v * gap + dy, w * gap)
            for u, v, w in catmull_rom(TREBLE, 10)]
    path = [(px, py, max(0.65, w * 1.45)) for px, py, w in path]
    sdf, bbox = sd_stroke(path)
    canvas.draw(sdf, bbox, colour, opacity)


class Frame:
    """A local drawing frame: shapes are given in their own units around (0, 0) and placed on
    the canvas at a centre, an angle and a scale."""

    def __init__(self, canvas, cx, cy, angle=0.0, scale=1.0):
        self.canvas = canvas
        self.cx, self.cy, self.scale = cx, cy, scale
        self.ca, self.sa = math.cos(angle), math.sin(angle)

    def local(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        return ((dx * self.ca + dy * self.sa) / self.scale,
                (-dx * self.sa + dy * self.ca) / self.scale)

    def world(self, u, v):
        u, v = u * self.scale, v * self.scale
        return self.cx + u * self.ca - v * self.sa, self.cy + u * self.sa + v * self.ca

    def bbox(self, u0, v0, u1, v1):
        pts = [self.world(u, v) for u in (u0, u1) for v in (v0, v1)]
        return (min(p[0] for p in pts), min(p[1] for p in pts),
                max(p[0] for p in pts), max(p[1] for p in pts))

    def draw(self, sdf, extent, paint, opacity=1.0, soft=1.0):
        """Draws a local shape; extent is its local bounding box, paint a colour or a function
        of local (u, v)."""
        s = self.scale

        def d(x, y):
            u, v = self.local(x, y)
            return sdf(u, v) * s

        if callable(paint):
            def p(x, y):
                return paint(*self.local(x, y))
        else:
            p = paint
        self.canvas.draw(d, self.bbox(*extent), p, opacity, soft)

    def shadow(self, sdf, extent, colour=(0.0, 0.0, 0.0), opacity=0.35, offset=(6.0, 8.0),
               soft=10.0):
        s = self.scale
        ox, oy = offset

        def d(x, y):
            u, v = self.local(x - ox, y - oy)
            return sdf(u, v) * s

        x0, y0, x1, y1 = self.bbox(*extent)
        self.canvas.draw(d, (x0 + ox, y0 + oy, x1 + ox, y1 + oy), colour, opacity, soft)


def wood(light, dark):
    """A wood colour with soft grain along the local v axis."""
    def paint(u, v):
        grain = 0.5 + 0.5 * math.sin(u * 0.9 + math.sin(v * 0.05) * 3.0 + math.sin(u * 0.23) * 2)
        return mix(light, dark, 0.25 + 0.35 * grain)

    return paint


def chrome(u, half, tint=(255.0, 255.0, 255.0)):
    """Cylindrical metal: bright and dark bands across a rod of the given half width."""
    t = clamp(u / half * 0.5 + 0.5)
    stops = [(0.0, 0.35), (0.22, 0.95), (0.4, 0.6), (0.7, 0.3), (0.88, 0.75), (1.0, 0.4)]
    for (p0, b0), (p1, b1) in zip(stops, stops[1:]):
        if t <= p1:
            b = b0 + (b1 - b0) * (t - p0) / (p1 - p0)
            break
    return mix((40.0, 42.0, 50.0), tint, b)


def turntable_arm(frame, theme):
    metal = lambda u, v: chrome(u - 8, 9, theme.light)  # noqa: E731
    base = sd_circle(100.0, -88.0, 15.0)
    frame.draw(base, (80, -108, 120, -68), lambda u, v: chrome(u - 100, 15, theme.light))
    frame.draw(sd_circle(100.0, -88.0, 6.0), (90, -98, 110, -78), (30.0, 30.0, 36.0))
    arm = sd_capsule(100.0, -88.0, 40.0, 30.0, 3.2)
    frame.draw(arm, (36, -92, 104, 34), metal)
    head = sd_box(36.0, 37.0, 8.0, 13.0, 2.5, math.radians(-27))
    frame.draw(head, (22, 20, 50, 54), (40.0, 40.0, 48.0))
    frame.draw(sd_box(36.0, 37.0, 5.0, 9.0, 1.5, math.radians(-27)), (26, 24, 46, 50),
               mix(theme.accent, (255.0, 255.0, 255.0), 0.2))


def grand_piano(frame, theme):
    """A grand piano from the side with its lid raised, glossy black caught by the light."""
    body = (14.0, 13.0, 18.0)

    def gloss(u, v):
        lit = clamp(1.0 - (v + 13.0) / 10.0)
        return mix(body, theme.light, 0.55 * lit ** 2)

    legs = []
    for u in (-74.0, 74.0):
        legs.append(sd_polygon([(u - 7, 12), (u + 7, 12), (u + 4, 66), (u - 4, 66)]))
    lyre = sd_box(-30.0, 38.0, 5.0, 26.0, 2.0)
    rim = sd_box(0.0, 0.0, 96.0, 13.0, 11.0)
    keybed = sd_box(-100.0, -2.0, 12.0, 6.0, 1.5)
    lid = sd_polygon([(-62.0, -13.0), (94.0, -14.0), (86.0, -92.0), (80.0, -90.0)])
    prop = sd_capsule(30.0, -13.0, 44.0, -58.0, 1.8)
    desk = sd_polygon([(-86.0, -13.0), (-78.0, -13.0), (-64.0, -36.0), (-70.0, -38.0)])
    parts = [rim, keybed, lid, prop, desk, lyre] + legs
    whole = lambda u, v: min(f(u, v) for f in parts)  # noqa: E731
    frame.shadow(whole, (-115, -95, 100, 70))
    floor = sd_ellipse(0.0, 70.0, 110.0, 7.0)
    frame.draw(floor, (-115, 60, 115, 80), (0.0, 0.0, 0.0), 0.3, soft=8.0)
    for leg in legs:
        frame.draw(leg, (-85, 10, 85, 68), lambda u, v: mix(body, theme.light, 0.15))
    frame.draw(lyre, (-38, 10, -22, 66), (24.0, 22.0, 28.0))
    frame.draw(sd_box(-30.0, 63.0, 9.0, 2.0, 1.0), (-42, 58, -18, 68), theme.metal)
    frame.draw(prop, (26, -62, 48, -10), theme.metal)

    def lid_paint(u, v):
        t = clamp((-v - 14.0) / 78.0)
        return mix(mix(body, theme.light, 0.35), body, t * 0.8)

    frame.draw(lid, (-64, -94, 96, -12), lid_paint)
    frame.draw(sd_capsule(-62.0, -13.5, 84.0, -91.0, 0.9), (-64, -94, 96, -12),
               mix(theme.light, (255.0, 255.0, 255.0), 0.4), 0.8)
    frame.draw(desk, (-88, -40, -62, -12), (34.0, 30.0, 40.0))
    frame.draw(rim, (-97, -14, 97, 14), gloss)
    frame.draw(keybed, (-113, -9, -87, 5), body)
    frame.draw(sd_box(-100.0, -6.0, 11.0, 1.6, 0.6), (-112, -9, -88, -3), (240.0, 236.0, 226.0))
    frame.draw(sd_box(-18.0, 4.0, 60.0, 0.7), (-80, 2, 44, 6), mix(theme.light, body, 0.4), 0.6)


def guitar(frame, theme):
    lower = sd_circle(0.0, 40.0, 46.0)
    upper = sd_circle(0.0, -20.0, 35.0)
    body = sd_smooth_union(lower, upper, 20.0)
    neck = sd_box(0.0, -98.0, 7.0, 62.0, 1.5)
    head = sd_polygon([(-9.0, -156.0), (9.0, -156.0), (12.0, -190.0), (-12.0, -190.0)])
    whole = lambda u, v: min(body(u, v), neck(u, v), head(u, v))  # noqa: E731
    frame.shadow(whole, (-50, -195, 50, 90))
    light, dark = theme.wood

    def top(u, v):
        d = body(u, v)
        c = wood(light, dark)(u, v)
        c = mix(c, shade(light, 1.15), 0.35 * math.exp(-((u + 12) ** 2 + (v - 30) ** 2) / 900))
        if -4.0 < d < -1.8:
            c = (238.0, 226.0, 200.0)
        elif d >= -1.8:
            c = shade(dark, 0.7)
        return c

    frame.draw(body, (-48, -58, 48, 88), top)
    frame.draw(sd_ring(0.0, -12.0, 16.0, 2.0), (-20, -30, 20, 6), theme.accent)
    frame.draw(sd_ring(0.0, -12.0, 19.5, 0.7), (-22, -34, 22, 10), theme.accent, 0.7)
    frame.draw(sd_circle(0.0, -12.0, 12.5), (-15, -27, 15, 3), (24.0, 14.0, 10.0))
    frame.draw(sd_box(0.0, 52.0, 17.0, 3.5, 1.5), (-20, 46, 20, 58), shade(dark, 0.55))
    frame.draw(sd_box(0.0, 50.0, 11.0, 0.8), (-13, 48, 13, 52), (240.0, 232.0, 210.0))
    frame.draw(neck, (-9, -162, 9, -34), lambda u, v: mix((48.0, 30.0, 22.0), (30.0, 18.0, 14.0),
                                                          clamp((u + 7) / 14)))
    pos = -156.0
    for i in range(14):
        pos += 12.0 * (0.944 ** i)
        frame.draw(sd_box(0.0, pos, 7.0, 0.55), (-8, pos - 2, 8, pos + 2), theme.metal)
    for dot in (5, 7, 9):
        fp = -156.0 + sum(12.0 * 0.944 ** i for i in range(dot)) - 5.0
        frame.draw(sd_circle(0.0, fp, 1.4), (-3, fp - 3, 3, fp + 3), (236.0, 230.0, 214.0), 0.8)
    frame.draw(head, (-13, -192, 13, -154), lambda u, v: shade(dark, 0.6))
    for side in (-1.0, 1.0):
        for k in range(3):
            pv = -164.0 - k * 9.0
            frame.draw(sd_capsule(side * 11.0, pv, side * 17.0, pv, 2.4),
                       (-20, pv - 4, 20, pv + 4), theme.metal)
    frame.draw(sd_box(0.0, -156.0, 7.5, 1.3), (-9, -158, 9, -154), (240.0, 232.0, 210.0))
    for k in range(6):
        a = -4.2 + k * 1.68
        b = -7.0 + k * 2.8
        frame.draw(sd_capsule(a, -156.0, b, 50.0, 0.28 + 0.06 * (5 - k)), (-10, -158, 10, 52),
                   mix(theme.metal, (255.0, 255.0, 255.0), 0.3), 0.9)


def notes_motif(frame, theme):
    ink = theme.light
    gap = 13.0
    for k in range(5):
        y = -40.0 + k * gap
        frame.draw(sd_box(5.0, y, 100.0, 0.9), (-100, y - 2, 110, y + 2),
                   lambda u, v: ink, 0.55)
    bottom = -40.0 + 4 * gap

    for pass_no, (colour, op, off) in enumerate(((theme.shadow, 0.4, 3.0), (ink, 1.0, 0.0))):
        treble_clef(frame, -72.0, bottom, gap, colour, op, off, off)

        def head(x, y):
            return sd_ellipse(x + off, y + off, 8.6, 6.2, math.radians(-22))

        h1 = head(-20.0, bottom - gap * 1.5)
        h2 = head(26.0, bottom - gap * 2.5)
        h3 = head(70.0, bottom - gap * 0.5)
        s1 = sd_box(-12.6 + off, bottom - gap * 1.5 - 26 + off, 1.6, 27.0)
        s2 = sd_box(33.4 + off, bottom - gap * 2.5 - 26 + off, 1.6, 30.0)
        s3 = sd_box(77.4 + off, bottom - gap * 0.5 - 30 + off, 1.6, 30.0)
        beam = sd_polygon([(-14.2 + off, -61.0 + off), (35.0 + off, -77.0 + off),
                           (35.0 + off, -68.0 + off), (-14.2 + off, -52.0 + off)])
        shapes = [h1, h2, s1, s2, beam, h3, s3]
        frame.draw(lambda u, v: min(f(u, v) for f in shapes), (-40, -110, 100, 40), colour, op)
        flag = [(77.4, bottom - gap * 0.5 - 60), (80, -78), (90, -66), (94, -54), (90, -42)]
        for (ax, ay), (bx, by) in zip(flag, flag[1:]):
            frame.draw(sd_capsule(ax + off, ay + off, bx + off, by + off, 2.6),
                       (70, -110, 100, -30), colour, op)


def drum(frame, theme):
    rx, ry, top, bottom = 66.0, 18.0, -6.0, 40.0
    shell = sd_union(sd_rect(-rx, top, rx, bottom), sd_ellipse(0.0, bottom, rx, ry))
    frame.shadow(lambda u, v: min(shell(u, v), sd_ellipse(0.0, top, rx, ry)(u, v)),
                 (-70, -30, 70, 62))
    accent = theme.accent

    def shell_paint(u, v):
        t = u / rx
        light = 0.45 + 0.55 * math.cos(t * math.pi / 2) ** 0.7
        sheen = math.exp(-((t + 0.45) / 0.12) ** 2) * 0.5
        c = shade(accent, 0.35 + 0.75 * light)
        return mix(c, (255.0, 255.0, 255.0), sheen)

    frame.draw(shell, (-rx - 2, top - 2, rx + 2, bottom + ry + 2), shell_paint)
    # Tension rods between the hoops.
    for k in range(-3, 4):
        u = k * rx / 3.6
        lug = sd_box(u, (top + bottom) / 2 + 6, 3.0, 9.0, 2.0)
        frame.draw(sd_capsule(u, top + 4, u, bottom + 8, 1.1), (u - 3, top, u + 3, bottom + 12),
                   lambda uu, vv, u=u: chrome(uu - u, 1.5, theme.light))
        frame.draw(lug, (u - 5, top, u + 5, bottom + 12),
                   lambda uu, vv, u=u: chrome(uu - u, 3.0, theme.light))
    for vy, w in ((bottom + 2, 5.0), (top + 1, 5.0)):
        band = sd_subtract(sd_ellipse(0.0, vy, rx + 1.5, ry + 1.5),
                           sd_translate(sd_ellipse(0.0, vy, rx + 1.5, ry + 1.5), 0.0, -w))
        frame.draw(band, (-rx - 3, vy - ry - 3, rx + 3, vy + ry + 3),
                   lambda uu, vv: chrome(uu, rx + 1.5, theme.light))

    def head_paint(u, v):
        t = math.hypot(u / rx, (v - top) / ry)
        return mix((250.0, 246.0, 236.0), (206.0, 198.0, 184.0), clamp(t) ** 2)

    frame.draw(sd_ellipse(0.0, top - 4, rx, ry), (-rx, top - ry - 6, rx, top + ry),
               lambda u, v: chrome(u, rx, theme.light))
    frame.draw(sd_ellipse(0.0, top - 4, rx - 3.5, ry - 2.5), (-rx, top - ry - 6, rx, top + ry),
               head_paint)
    light, dark = ((226.0, 190.0, 140.0), (170.0, 122.0, 70.0))
    for (ax, ay, bx, by) in ((-78.0, -86.0, 22.0, -20.0), (80.0, -90.0, -18.0, -22.0)):
        frame.shadow(sd_capsule(ax, ay, bx, by, 4.0), (min(ax, bx) - 6, min(ay, by) - 6,
                                                       max(ax, bx) + 6, max(ay, by) + 6),
                     opacity=0.3, offset=(4.0, 6.0), soft=6.0)
        frame.draw(sd_capsule(ax, ay, bx, by, 3.6), (min(ax, bx) - 6, min(ay, by) - 6,
                                                     max(ax, bx) + 6, max(ay, by) + 6),
                   lambda u, v, ax=ax: mix(light, dark, 0.5 + 0.5 * math.sin((u - ax) * 0.2)))
        frame.draw(sd_ellipse(bx, by, 5.0, 4.0), (bx - 6, by - 6, bx + 6, by + 6), light)


def headphones(frame, theme):
    band_outer = sd_intersect(sd_ring(0.0, 10.0, 78.0, 8.0), lambda u, v: v - 14.0)
    cups = []
    for side in (-1.0, 1.0):
        cups.append(sd_box(side * 80.0, 40.0, 17.0, 34.0, 14.0))
    whole = lambda u, v: min(band_outer(u, v), *(c(u, v) for c in cups))  # noqa: E731
    frame.shadow(whole, (-100, -80, 100, 80))

    def band_paint(u, v):
        r = math.hypot(u, v - 10.0)
        t = (r - 70.0) / 16.0
        return mix(shade(theme.accent, 1.25), shade(theme.accent, 0.45), clamp(t))

    frame.draw(band_outer, (-90, -80, 90, 16), band_paint)
    frame.draw(sd_intersect(sd_ring(0.0, 10.0, 70.0, 2.4), lambda u, v: v - 8.0),
               (-75, -64, 75, 10), (30.0, 28.0, 34.0))
    for side in (-1.0, 1.0):
        cx = side * 80.0
        frame.draw(sd_box(cx, 0.0, 5.0, 18.0, 2.0), (cx - 6, -20, cx + 6, 20),
                   lambda u, v, cx=cx: chrome(u - cx, 5.0, theme.light))
        cup = sd_box(cx, 40.0, 17.0, 34.0, 14.0)

        def cup_paint(u, v, cx=cx):
            t = (u - cx) / 17.0 * side
            return mix((58.0, 56.0, 66.0), (18.0, 17.0, 22.0), clamp(0.5 + 0.5 * t))

        frame.draw(cup, (cx - 18, 5, cx + 18, 75), cup_paint)
        frame.draw(sd_box(cx + side * 1.0, 40.0, 9.0, 24.0, 8.0), (cx - 12, 14, cx + 12, 66),
                   theme.accent)
        frame.draw(sd_box(cx - side * 13.0, 40.0, 6.0, 30.0, 6.0), (cx - 22, 8, cx + 22, 72),
                   lambda u, v: (44.0, 40.0, 48.0))


def microphone(frame, theme):
    head = sd_box(0.0, -52.0, 34.0, 50.0, 33.0)
    handle = sd_polygon([(-16.0, 4.0), (16.0, 4.0), (9.0, 80.0), (-9.0, 80.0)])
    whole = lambda u, v: min(head(u, v), handle(u, v))  # noqa: E731
    frame.shadow(whole, (-36, -104, 36, 100))
    frame.draw(sd_box(0.0, 104.0, 42.0, 6.0, 5.0), (-44, 96, 44, 112),
               lambda u, v: chrome(u, 42.0, theme.light))
    frame.draw(sd_box(0.0, 90.0, 3.5, 14.0), (-5, 74, 5, 106),
               lambda u, v: chrome(u, 3.5, theme.light))
    frame.draw(handle, (-17, 2, 17, 82), lambda u, v: chrome(u, 16.0 - (v - 4.0) * 0.09,
                                                             theme.light))

    def grille(u, v):
        c = chrome(u, 34.0, theme.light)
        slot = (v + 200.0) % 5.0
        if slot < 1.8:
            c = shade(c, 0.45)
        return c

    frame.draw(head, (-35, -103, 35, -1), grille)
    frame.draw(sd_box(0.0, -52.0, 34.5, 4.0, 1.5), (-36, -58, 36, -46), theme.accent)
    frame.draw(sd_box(0.0, 2.0, 20.0, 5.0, 3.0), (-22, -4, 22, 8),
               lambda u, v: chrome(u, 20.0, theme.light))
    frame.draw(sd_box(0.0, -52.0, 28.0, 1.2), (-30, -54, 30, -50),
               mix(theme.accent, (255.0, 255.0, 255.0), 0.4), 0.7)


def metronome(frame, theme, swing=-16.0):
    outline = [(-48.0, 74.0), (48.0, 74.0), (20.0, -96.0), (0.0, -110.0), (-20.0, -96.0)]
    body = sd_polygon(outline)
    frame.shadow(body, (-50, -112, 50, 90))
    frame.draw(sd_box(0.0, 80.0, 54.0, 8.0, 3.0), (-56, 70, 56, 90), shade(theme.wood[1], 0.6))
    frame.draw(body, (-50, -112, 50, 76), wood(*theme.wood))
    face = sd_polygon([(-32.0, 60.0), (32.0, 60.0), (13.0, -84.0), (-13.0, -84.0)])
    frame.draw(face, (-34, -86, 34, 62), lambda u, v: mix((246.0, 238.0, 220.0), (214.0, 200.0,
                                                                                   176.0),
                                                           clamp((v + 84) / 144)))
    for k in range(12):
        v = -74.0 + k * 10.0
        half = 13.0 + (v + 84.0) * 19.0 / 144.0 - 6.0
        frame.draw(sd_box(0.0, v, half * (0.5 if k % 2 else 0.75), 0.5), (-30, v - 2, 30, v + 2),
                   (120.0, 96.0, 70.0), 0.8)
    a = math.radians(swing)
    px, py = 0.0, 56.0
    tip = (px + math.sin(a) * 140.0, py - math.cos(a) * 140.0)
    frame.draw(sd_capsule(px, py, tip[0], tip[1], 1.8), (-60, -90, 60, 60),
               lambda u, v: chrome(u, 4.0, theme.light))
    wx, wy = px + math.sin(a) * 96.0, py - math.cos(a) * 96.0
    weight = sd_box(wx, wy, 9.0, 7.0, 2.0, a)
    frame.draw(weight, (wx - 12, wy - 12, wx + 12, wy + 12),
               lambda u, v: chrome(u - wx, 9.0, theme.light))
    frame.draw(sd_circle(px, py, 5.0), (px - 6, py - 6, px + 6, py + 6), theme.accent)
    frame.draw(sd_box(0.0, 68.0, 40.0, 2.0), (-42, 64, 42, 72), shade(theme.wood[1], 0.7))
