# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The built-in picture of the main window: an evening sky over a piano keyboard, a record
setting like the sun behind the keys, a staff of notes drifting towards it and the program's
name in gold."""

import math
import random

import motifs
from raster import (Canvas, clamp, hexcolour, mix, ramp, sd_capsule, sd_circle, sd_ellipse,
                    sd_polygon, sd_rect, sd_translate)
from strokefont import TextShape

WIDTH, HEIGHT = 425, 250

SKY = [
    (0.00, hexcolour("#060a22")),
    (0.22, hexcolour("#141a4d")),
    (0.46, hexcolour("#3b2168")),
    (0.63, hexcolour("#7c2c6e")),
    (0.74, hexcolour("#c44a5c")),
    (0.80, hexcolour("#ee7d4e")),
    (0.84, hexcolour("#fbb35e")),
]

HORIZON = 204
RECORD = (318.0, 142.0, 84.0)


def sky(canvas):
    cx, cy, _ = RECORD

    def paint(x, y):
        base = ramp(SKY, y / HEIGHT)
        # The sky is warmer towards the setting record than at the far side of the picture.
        warm = math.exp(-(((x - cx) / 190.0) ** 2)) * clamp((y - 40) / 170.0)
        return mix(base, (255.0, 150.0, 90.0), 0.22 * warm)

    canvas.fill(paint)


def stars(canvas, seed=7):
    rnd = random.Random(seed)
    for _ in range(85):
        x = rnd.uniform(0, WIDTH)
        y = rnd.uniform(0, 120) ** 1.15 / 120 ** 0.15
        fade = clamp(1.0 - y / 125.0) ** 1.2
        r = rnd.choice((0.45, 0.55, 0.65, 0.8, 1.0))
        tint = rnd.choice(((255, 255, 255), (255, 236, 210), (210, 225, 255)))
        bright = fade * rnd.uniform(0.45, 1.0)
        canvas.glow(sd_circle(x, y, r * 0.5), (x - 4, y - 4, x + 4, y + 4), tint, 1.1,
                    0.9 * bright, additive=True)
    for x, y, size in ((36.0, 22.0, 7.0), (262.0, 30.0, 5.5), (160.0, 96.0, 4.5),
                       (404.0, 18.0, 6.0)):
        sparkle(canvas, x, y, size)


def sparkle(canvas, x, y, size):
    """A four-pointed twinkle: a bright core with two thin fading rays."""
    canvas.glow(sd_circle(x, y, 0.6), (x - 6, y - 6, x + 6, y + 6), (255, 245, 225), 1.6, 1.0,
                additive=True)
    for ax, ay, bx, by in ((x - size, y, x + size, y), (x, y - size, x, y + size)):
        ray = sd_capsule(ax, ay, bx, by, 0.25)

        def fading(px, py, x=x, y=y):
            t = clamp(1.0 - math.hypot(px - x, py - y) / size)
            return t * t

        bbox = (min(ax, bx) - 2, min(ay, by) - 2, max(ax, bx) + 2, max(ay, by) + 2)
        x0, y0, x1, y1 = canvas._clip(bbox, 1)
        for py in range(y0, y1):
            for px in range(x0, x1):
                d = ray(px + 0.5, py + 0.5)
                if d < 1.2:
                    a = clamp(1.0 - d / 1.2) * fading(px + 0.5, py + 0.5) * 0.9
                    i = py * canvas.width + px
                    canvas.r[i] = min(255.0, canvas.r[i] + 255 * a)
                    canvas.g[i] = min(255.0, canvas.g[i] + 240 * a)
                    canvas.b[i] = min(255.0, canvas.b[i] + 215 * a)


def sun_glow(canvas):
    cx, cy, r = RECORD
    canvas.glow(sd_circle(cx, cy, r), (cx - r, cy - r, cx + r, cy + r), (255, 140, 70), 34.0,
                0.55, inside=False, additive=True)
    canvas.glow(sd_circle(cx, cy, r), (cx - r, cy - r, cx + r, cy + r), (255, 210, 150), 7.0,
                0.55, inside=False, additive=True)
    # A band of light along the horizon, brightest under the record.
    band = sd_rect(-40, HORIZON - 2, WIDTH + 40, HORIZON + 2)
    x0, y0, x1, y1 = canvas._clip((0, HORIZON - 60, WIDTH, HORIZON), 0)
    for y in range(y0, y1):
        for x in range(x0, x1):
            d = max(0.0, band(x + 0.5, y + 0.5))
            near = math.exp(-(((x - cx) / 150.0) ** 2))
            a = math.exp(-((d / 16.0) ** 2)) * (0.25 + 0.5 * near)
            i = y * canvas.width + x
            canvas.r[i] = min(255.0, canvas.r[i] + 255 * a * 0.6)
            canvas.g[i] = min(255.0, canvas.g[i] + 190 * a * 0.6)
            canvas.b[i] = min(255.0, canvas.b[i] + 120 * a * 0.6)


def staff_centre(x):
    return 156.0 + 13.0 * math.sin(x * 0.016 + 0.5) - 0.035 * x


def staff_slope(x):
    return 13.0 * 0.016 * math.cos(x * 0.016 + 0.5) - 0.035


STAFF_GAP = 7.0


def staff(canvas):
    """Five lines waving from the left edge towards the record, fading in and out."""
    colour = (255.0, 226.0, 190.0)
    x_end = 290.0
    for k in range(-2, 3):
        off = k * STAFF_GAP
        for x in range(0, int(x_end) + 2):
            px = x + 0.5
            fy = staff_centre(px) + off
            norm = math.sqrt(1.0 + staff_slope(px) ** 2)
            fade = clamp(px / 12.0) * clamp((x_end - px) / 70.0)
            if fade <= 0:
                continue
            for y in range(int(fy) - 2, int(fy) + 3):
                if 0 <= y < HEIGHT:
                    d = abs(y + 0.5 - fy) / norm - 0.55
                    if d < 0.5:
                        a = clamp(0.5 - d) * 0.6 * fade
                        canvas._blend(y * WIDTH + x, colour, a)


def notes(canvas):
    """Quavers, crotchets and a beamed group on the staff. Positions are steps of half a gap
    above the middle line."""
    ink = (255.0, 236.0, 205.0)
    shadow = (40.0, 14.0, 40.0)
    layout = [
        ("quarter", 44, 1),
        ("beam", 66, -1, 90, 1),
        ("eighth", 112, 3),
        ("quarter", 140, 0),
        ("beam", 166, 2, 190, 4),
        ("quarter", 220, 1),
    ]

    def head_at(x, step):
        return x, staff_centre(x) - step * STAFF_GAP / 2.0

    def draw_head(x, y, colour, opacity, dx=0.0, dy=0.0):
        f = sd_ellipse(x + dx, y + dy, 4.6, 3.3, math.radians(-24))
        canvas.draw(f, (x - 6 + dx, y - 5 + dy, x + 6 + dx, y + 5 + dy), colour, opacity)

    def stem_top(x, y):
        return x + 4.0, y - 24.0

    def draw_stem(x, y, colour, opacity, dx=0.0, dy=0.0):
        sx, sy = stem_top(x, y)
        f = sd_capsule(sx + dx, y - 1.0 + dy, sx + dx, sy + dy, 0.7)
        canvas.draw(f, (sx - 2 + dx, sy - 2 + dy, sx + 2 + dx, y + 2 + dy), colour, opacity)

    def fade(x):
        return clamp((290.0 - x) / 90.0 + 0.3)

    for pass_no in range(2):
        dx, dy = (1.5, 2.0) if pass_no == 0 else (0.0, 0.0)
        colour = shadow if pass_no == 0 else ink
        motifs.treble_clef(canvas, 17.0, staff_centre(17.0) + 2 * STAFF_GAP, STAFF_GAP, colour,
                           0.35 if pass_no == 0 else 0.95, dx, dy)
        for item in layout:
            if item[0] in ("quarter", "eighth"):
                x, y = head_at(item[1], item[2])
                op = (0.35 if pass_no == 0 else 0.95) * fade(x)
                draw_head(x, y, colour, op, dx, dy)
                draw_stem(x, y, colour, op, dx, dy)
                if item[0] == "eighth":
                    sx, sy = stem_top(x, y)
                    pts = [(sx, sy), (sx + 1.2, sy + 3.5), (sx + 4.2, sy + 7.0),
                           (sx + 6.4, sy + 11.0), (sx + 6.0, sy + 14.5), (sx + 4.4, sy + 17.5)]
                    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
                        t = (ay - sy) / 17.5
                        f = sd_capsule(ax + dx, ay + dy, bx + dx, by + dy, 1.6 - 1.1 * t)
                        canvas.draw(f, (min(ax, bx) - 3 + dx, min(ay, by) - 3 + dy,
                                        max(ax, bx) + 3 + dx, max(ay, by) + 3 + dy), colour, op)
            else:
                x1, y1 = head_at(item[1], item[2])
                x2, y2 = head_at(item[3], item[4])
                op = (0.35 if pass_no == 0 else 0.95) * fade((x1 + x2) / 2)
                for x, y in ((x1, y1), (x2, y2)):
                    draw_head(x, y, colour, op, dx, dy)
                # Both stems end on one beam, which rises less steeply than the heads do.
                mid = (y1 + y2) / 2 - 24.0
                b1 = mid + (y1 - y2) * 0.2
                b2 = mid - (y1 - y2) * 0.2
                lift = max(0.0, b1 - (y1 - 19.0), b2 - (y2 - 19.0))
                b1 -= lift
                b2 -= lift
                for (x, y), btop in (((x1, y1), b1), ((x2, y2), b2)):
                    sx = x + 4.0
                    f = sd_capsule(sx + dx, y - 1.0 + dy, sx + dx, btop + 1.0 + dy, 0.7)
                    canvas.draw(f, (sx - 2 + dx, btop - 2 + dy, sx + 2 + dx, y + 2 + dy),
                                colour, op)
                bx1, bx2 = x1 + 4.0 - 0.7, x2 + 4.0 + 0.7
                beam = sd_polygon([(bx1, b1), (bx2, b2), (bx2, b2 + 3.8), (bx1, b1 + 3.8)])
                canvas.draw(sd_translate(beam, dx, dy),
                            (bx1 - 2 + dx, min(b1, b2) - 2 + dy, bx2 + 2 + dx,
                             max(b1, b2) + 6 + dy), colour, op)


def record(canvas):
    cx, cy, r = RECORD
    motifs.vinyl(canvas, cx, cy, r, label=hexcolour("#b8243a"), label2=hexcolour("#e8553f"),
                 sheen=(255.0, 175.0, 140.0), sheen_angle=math.radians(-35), name="Lorvane")


def keyboard(canvas):
    motifs.keyboard(canvas, 0.0, HORIZON, WIDTH, HEIGHT, key_width=425.0 / 21.0, first=0,
                    tint=(255.0, 196.0, 150.0), reflect=lambda x, y: ramp(SKY, (2 * HORIZON - y)
                                                                          / HEIGHT))


def title(canvas):
    text = TextShape("Lorvane", 28.0, 72.0, 4.5, 2.55, slant=0.16, spacing=0.55, contrast=0.55)
    field = text.field(12, WIDTH, HEIGHT)
    x0, y0, x1, y1 = text.bbox
    canvas.glow_field(field, (255.0, 170.0, 80.0), 9.0, 0.22, additive=True)
    canvas.draw_field(field, (16.0, 6.0, 30.0), 0.55, dx=2, dy=3, soft=2.5)
    gold = [(0.0, hexcolour("#fff4cf")), (0.45, hexcolour("#f7cf74")),
            (0.75, hexcolour("#e09a3c")), (1.0, hexcolour("#b86a2a"))]

    def paint(x, y):
        return ramp(gold, (y - y0) / (y1 - y0))

    canvas.draw_field(field, paint)
    # A thin highlight on the upper edges of the strokes, where the gold catches the light.
    inner = text.field(2, WIDTH, HEIGHT)
    w = canvas.width
    for fy in range(inner.h):
        for fx in range(inner.w):
            d = inner.d[fy * inner.w + fx]
            if -2.2 < d < -0.4:
                x, y = inner.x0 + fx, inner.y0 + fy
                below = inner.d[(fy + 2) * inner.w + fx] if fy + 2 < inner.h else 9
                if below < d:
                    canvas._blend(y * w + x, (255.0, 252.0, 235.0), 0.45)


def subtitle(canvas):
    text = TextShape("музыкальная коллекция", 36.0, 100.0, 1.25, 0.66, slant=0.1, spacing=1.0)
    field = text.field(6, WIDTH, HEIGHT)
    canvas.draw_field(field, (16.0, 6.0, 30.0), 0.5, dx=1, dy=1, soft=1.6)
    canvas.draw_field(field, (255.0, 226.0, 196.0), 0.9)


def render():
    canvas = Canvas(WIDTH, HEIGHT)
    sky(canvas)
    stars(canvas)
    sun_glow(canvas)
    staff(canvas)
    notes(canvas)
    record(canvas)
    keyboard(canvas)
    title(canvas)
    subtitle(canvas)
    return canvas
