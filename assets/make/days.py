# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The day pictures S01.BMP .. S31.BMP: the day's number, large, beside an instrument. Seven
colour themes and eight instruments take turns, so no two days of a month look alike; the 26th,
which the program shows only in November, is the author's birthday and gets confetti."""

import math
import random

import motifs
from raster import Canvas, clamp, hexcolour, mix, ramp, sd_circle, shade
from strokefont import TextShape, measure

WIDTH, HEIGHT = 425, 250


class Theme:
    def __init__(self, name, sky, accent, number, light, glow, wood, metal, label):
        self.name = name
        self.sky = [(p, hexcolour(c)) for p, c in sky]
        self.accent = hexcolour(accent)
        self.number = [(p, hexcolour(c)) for p, c in number]
        self.light = hexcolour(light)
        self.glow = hexcolour(glow)
        self.wood = (hexcolour(wood[0]), hexcolour(wood[1]))
        self.metal = hexcolour(metal)
        self.label = hexcolour(label)
        self.shadow = shade(self.sky[0][1], 0.4)


THEMES = [
    Theme("dusk", [(0.0, "#1c1240"), (0.55, "#5b2a6e"), (1.0, "#e0705a")], "#d8453f",
          [(0.0, "#fff3c8"), (0.6, "#f6c25e"), (1.0, "#d97a2b")], "#ffd9a8", "#ff9a55",
          ("#e4a868", "#9c5a2a"), "#d8d2c8", "#d8453f"),
    Theme("sea", [(0.0, "#06202e"), (0.5, "#0f4c5c"), (1.0, "#3fa7a0")], "#1f8fb0",
          [(0.0, "#f2fffb"), (0.6, "#9be8e0"), (1.0, "#3cb8c8")], "#c8f4ff", "#58d8e8",
          ("#e8c08a", "#a8703a"), "#dfe8ec", "#2a9fc0"),
    Theme("forest", [(0.0, "#0a1f16"), (0.55, "#1f4a30"), (1.0, "#7a9a4a")], "#3f8f4a",
          [(0.0, "#fbffe8"), (0.6, "#d8ec8a"), (1.0, "#9cc04a")], "#f0f6c8", "#b8e070",
          ("#d8a060", "#8a5224"), "#e0e0cc", "#c8a040"),
    Theme("rose", [(0.0, "#2a0a22"), (0.55, "#7a1f4e"), (1.0, "#f08aa0")], "#c81d5e",
          [(0.0, "#fff0f4"), (0.6, "#ffb3c8"), (1.0, "#e8608a")], "#ffe0ea", "#ff80a8",
          ("#e8b08a", "#9a5a3a"), "#f0dce0", "#e03c70"),
    Theme("night", [(0.0, "#04061a"), (0.6, "#161f4e"), (1.0, "#34407a")], "#3a4fb8",
          [(0.0, "#fff6d8"), (0.55, "#f2d27a"), (1.0, "#c8962e")], "#ffe8b0", "#f0c060",
          ("#d8a060", "#8a5224"), "#e8e4d8", "#d4a02a"),
    Theme("autumn", [(0.0, "#241008"), (0.55, "#6a2e12"), (1.0, "#d8843a")], "#c0501e",
          [(0.0, "#fff5e0"), (0.6, "#ffce8a"), (1.0, "#e88a3a")], "#ffe2b8", "#ffae5a",
          ("#f0b070", "#9a5424"), "#e8dcc8", "#e06a2a"),
    Theme("lilac", [(0.0, "#1e1a4a"), (0.55, "#5a4a9a"), (1.0, "#d8b8e8")], "#7a5ac8",
          [(0.0, "#ffffff"), (0.6, "#e8dcff"), (1.0, "#b89af0")], "#f4eaff", "#c8a8ff",
          ("#e8b890", "#9a6440"), "#eeeaf4", "#9a6ad8"),
]

MOTIFS = ["record", "piano", "guitar", "notes", "drum", "headphones", "microphone", "metronome"]


def background(canvas, theme, rnd):
    def paint(x, y):
        t = clamp(0.75 * y / HEIGHT + 0.25 * x / WIDTH)
        c = ramp(theme.sky, t)
        spot = math.exp(-(((x - 300) / 160.0) ** 2 + ((y - 110) / 120.0) ** 2))
        return mix(c, theme.glow, 0.22 * spot)

    canvas.fill(paint)
    # Out-of-focus lights, as behind a stage.
    for _ in range(26):
        x = rnd.uniform(0, WIDTH)
        y = rnd.uniform(0, HEIGHT)
        r = rnd.uniform(5, 22)
        a = rnd.uniform(0.05, 0.16)
        c = mix(theme.glow, theme.light, rnd.random())
        canvas.draw(sd_circle(x, y, r), (x - r, y - r, x + r, y + r), c, a, soft=2.5)
    # A faint staff sweeping across the picture.
    for k in range(5):
        off = (k - 2) * 8.0
        for x in range(WIDTH):
            fy = 212.0 + 12.0 * math.sin(x * 0.012 + rnd.random() * 0.0 + 1.0) + off
            for y in (int(fy), int(fy) + 1):
                if 0 <= y < HEIGHT:
                    a = clamp(1.0 - abs(y + 0.5 - fy)) * 0.16
                    canvas._blend(y * WIDTH + x, theme.light, a)


def number(canvas, theme, day):
    text = str(day)
    size = 11.5 if day < 10 else 9.2
    width = measure(text, size, 0.9)
    cx = 104.0
    x = cx - width / 2 - 5.0 * size * 0.12
    baseline = 125.0 + 5.0 * size
    shape = TextShape(text, x, baseline, size, size * 0.6, slant=0.12, spacing=0.9,
                      contrast=0.35)
    field = shape.field(16, WIDTH, HEIGHT)
    _, y0, _, y1 = shape.bbox
    canvas.glow_field(field, theme.glow, 12.0, 0.35, additive=True)
    canvas.draw_field(field, theme.shadow, 0.6, dx=4, dy=5, soft=4.0)

    def paint(px, py):
        return ramp(theme.number, (py - y0) / (y1 - y0))

    canvas.draw_field(field, paint)
    w = canvas.width
    for fy in range(field.h):
        for fx in range(field.w):
            d = field.d[fy * field.w + fx]
            if -3.0 < d < -0.5:
                below = field.d[(fy + 3) * field.w + fx] if fy + 3 < field.h else 99
                if below < d:
                    canvas._blend((field.y0 + fy) * w + field.x0 + fx, (255.0, 255.0, 255.0), 0.4)


def motif(canvas, theme, name, rnd):
    if name == "record":
        cx, cy, r = 300.0, 126.0, 88.0
        canvas.glow(sd_circle(cx, cy, r), (cx - r, cy - r, cx + r, cy + r), theme.glow, 20.0,
                    0.35, inside=False, additive=True)
        motifs.vinyl(canvas, cx, cy, r, label=theme.label, label2=shade(theme.label, 1.35),
                     sheen=theme.light, sheen_angle=math.radians(-35), name="Lorvane")
        motifs.turntable_arm(motifs.Frame(canvas, cx, cy, 0.0, 1.0), theme)
    elif name == "piano":
        motifs.grand_piano(motifs.Frame(canvas, 308.0, 136.0, 0.0, 0.98), theme)
    elif name == "guitar":
        motifs.guitar(motifs.Frame(canvas, 296.0, 132.0, math.radians(36), 0.86), theme)
    elif name == "notes":
        motifs.notes_motif(motifs.Frame(canvas, 300.0, 140.0, math.radians(-6), 0.95), theme)
    elif name == "drum":
        motifs.drum(motifs.Frame(canvas, 300.0, 132.0, 0.0, 1.15), theme)
    elif name == "headphones":
        motifs.headphones(motifs.Frame(canvas, 300.0, 118.0, math.radians(-8), 1.05), theme)
    elif name == "microphone":
        motifs.microphone(motifs.Frame(canvas, 300.0, 120.0, math.radians(12), 0.95), theme)
    elif name == "metronome":
        motifs.metronome(motifs.Frame(canvas, 300.0, 124.0, 0.0, 1.0), theme,
                         swing=rnd.choice((-18.0, 16.0)))


def confetti(canvas, theme, rnd):
    colours = [theme.accent, theme.light, theme.glow, hexcolour("#ffd54a"), hexcolour("#6ad0ff"),
               hexcolour("#ff6a8a"), hexcolour("#8aff9a")]
    for _ in range(70):
        x = rnd.uniform(0, WIDTH)
        y = rnd.uniform(0, HEIGHT)
        c = rnd.choice(colours)
        if rnd.random() < 0.5:
            a = rnd.uniform(0, math.pi)
            f = motifs.sd_box(x, y, rnd.uniform(2.0, 4.0), rnd.uniform(1.0, 1.8), 0.5, a)
        else:
            f = sd_circle(x, y, rnd.uniform(1.5, 2.8))
        canvas.draw(f, (x - 5, y - 5, x + 5, y + 5), c, 0.9)


def greeting(canvas, theme):
    text = "с днём рождения!"
    size = 1.45
    width = measure(text, size, 0.9)
    shape = TextShape(text, 104.0 - width / 2, 222.0, size, 0.85, slant=0.12, spacing=0.9)
    field = shape.field(6, WIDTH, HEIGHT)
    canvas.draw_field(field, theme.shadow, 0.6, dx=1, dy=2, soft=2.0)
    canvas.draw_field(field, theme.light)


def render(day):
    rnd = random.Random(1000 + day)
    theme = THEMES[(day - 1) % len(THEMES)]
    canvas = Canvas(WIDTH, HEIGHT)
    background(canvas, theme, rnd)
    motif(canvas, theme, MOTIFS[(day - 1) % len(MOTIFS)], rnd)
    if day == 26:
        confetti(canvas, theme, rnd)
    number(canvas, theme, day)
    if day == 26:
        greeting(canvas, theme)
    return canvas
