# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""A stroke font of our own: each glyph is a few centre lines (straight runs and arcs) on a grid
with the baseline at 0, the x-height at 6.6 and the cap and figure height at 10, y upwards. Drawn
as round-ended strokes through a distance field, the letters stay smooth at any size; a broad-nib
contrast makes strokes thinner along the nib's direction, like a pen held at an angle."""

import math

from raster import Field, arc_points


def _glyphs():
    g = {}

    def put(ch, advance, *strokes):
        g[ch] = (advance, [list(s) for s in strokes])

    # Latin letters of the program's name and a few more for captions.
    put("L", 6.8, [(0.6, 10.0), (0.6, 0.0), (6.2, 0.0)])
    put("o", 6.9, arc_points(3.4, 3.3, 3.05, 3.3, 0, 360, 48))
    put("r", 5.0, [(0.6, 0.0), (0.6, 6.6)], arc_points(3.9, 3.3, 3.3, 3.3, 180, 78, 16))
    put("v", 6.4, [(0.2, 6.6), (3.1, 0.0), (6.0, 6.6)])
    put("a", 7.4, arc_points(3.2, 3.3, 3.0, 3.3, 0, 360, 48), [(6.3, 6.6), (6.3, 0.0)])
    put("n", 7.2, [(0.6, 0.0), (0.6, 6.6)],
        arc_points(3.5, 3.7, 2.9, 2.9, 180, 0, 24) + [(6.4, 0.0)])
    put("e", 7.0, [(0.35, 3.3), (6.45, 3.3)], arc_points(3.4, 3.3, 3.05, 3.3, 0, 318, 44))
    put(" ", 3.6)
    put("-", 5.0, [(0.8, 4.0), (4.2, 4.0)])
    put(".", 2.4, [(1.0, 0.35), (1.0, 0.36)])

    # Cyrillic small letters for captions; а, е and о share the Latin shapes.
    g["а"], g["е"], g["о"] = g["a"], g["e"], g["o"]
    put("м", 7.4, [(0.5, 0.0), (0.9, 6.6), (3.6, 1.4), (6.3, 6.6), (6.7, 0.0)])
    put("у", 6.6, [(0.2, 6.6), (3.3, 0.3)], [(6.3, 6.6), (2.6, -2.4), (1.9, -3.1), (0.9, -3.2)])
    put(
        "з",
        6.2,
        [(0.9, 5.9)] + arc_points(3.1, 5.0, 2.2, 1.6, 140, -90, 20) + [(2.2, 3.4)],
        arc_points(3.1, 1.75, 2.5, 1.75, 90, -150, 24),
    )
    put(
        "ы",
        8.0,
        [(0.6, 0.0), (0.6, 6.6)],
        [(0.6, 3.9), (2.6, 3.9)] + arc_points(2.6, 1.95, 1.95, 1.95, 90, -90, 16) + [(0.6, 0.0)],
        [(6.9, 0.0), (6.9, 6.6)],
    )
    put("к", 6.4, [(0.6, 0.0), (0.6, 6.6)], [(5.6, 6.6), (0.8, 3.3), (5.9, 0.0)])
    put("л", 6.8, [(0.2, 0.2), (0.9, 0.4), (1.6, 2.0), (2.1, 6.6), (6.0, 6.6), (6.0, 0.0)])
    put(
        "ь",
        5.6,
        [(0.6, 0.0), (0.6, 6.6)],
        [(0.6, 3.9), (2.8, 3.9)] + arc_points(2.8, 1.95, 1.95, 1.95, 90, -90, 16) + [(0.6, 0.0)],
    )
    put("н", 6.6, [(0.6, 0.0), (0.6, 6.6)], [(0.6, 3.3), (5.8, 3.3)], [(5.8, 0.0), (5.8, 6.6)])
    put(
        "я",
        6.4,
        [(5.6, 0.0), (5.6, 6.6)],
        [(5.6, 6.6), (3.0, 6.6)] + arc_points(3.0, 4.9, 1.7, 1.7, 90, 270, 16) + [(5.6, 3.2)],
        [(3.4, 3.2), (0.6, 0.0)],
    )
    put("ц", 7.4, [(0.6, 6.6), (0.6, 0.0), (5.8, 0.0)], [(5.8, 6.6), (5.8, 0.0), (6.8, 0.0),
                                                          (6.8, -1.8)])
    put("с", 6.4, arc_points(3.4, 3.3, 3.05, 3.3, 40, 320, 40))
    put(
        "д",
        7.6,
        [(1.0, 0.0), (1.6, 1.4), (2.2, 6.6), (6.0, 6.6), (6.0, 0.0)],
        [(0.0, -1.8), (0.0, 0.0), (7.0, 0.0), (7.0, -1.8)],
    )
    put(
        "ё",
        7.0,
        [(0.35, 3.3), (6.45, 3.3)],
        arc_points(3.4, 3.3, 3.05, 3.3, 0, 318, 44),
        [(2.0, 8.4), (2.0, 8.41)],
        [(4.8, 8.4), (4.8, 8.41)],
    )
    put("р", 6.9, [(0.6, -3.2), (0.6, 6.6)], arc_points(3.5, 3.3, 2.95, 3.3, 0, 360, 44))
    put(
        "ж",
        8.6,
        [(4.3, 0.0), (4.3, 6.6)],
        [(0.3, 6.6), (4.0, 3.3), (0.2, 0.0)],
        [(8.3, 6.6), (4.6, 3.3), (8.4, 0.0)],
    )
    put("!", 2.6, [(1.2, 10.0), (1.2, 3.0)], [(1.2, 0.35), (1.2, 0.36)])
    put("и", 6.6, [(0.6, 6.6), (0.6, 0.0), (5.8, 6.6), (5.8, 0.0)])

    # Figures.
    put("0", 7.6, arc_points(3.6, 5.0, 3.2, 5.0, 0, 360, 56))
    put("1", 6.2, [(0.9, 7.8), (3.7, 10.0), (3.7, 0.0)])
    put("2", 7.6, arc_points(3.6, 6.9, 3.0, 3.1, 160, -38, 28) + [(0.5, 0.0), (6.9, 0.0)])
    put(
        "3",
        7.6,
        [(1.2, 9.2)] + arc_points(3.5, 7.6, 2.5, 2.4, 140, -90, 30) + [(2.3, 5.2)],
        arc_points(3.5, 2.7, 2.9, 2.65, 90, -150, 34),
    )
    put("4", 7.6, [(5.4, 0.0), (5.4, 10.0), (0.3, 2.9), (7.2, 2.9)])
    put(
        "5",
        7.6,
        [(6.4, 10.0), (1.5, 10.0), (1.05, 5.55)] + arc_points(3.6, 3.2, 3.2, 3.2, 132, -140, 36),
    )
    put(
        "6",
        7.6,
        arc_points(3.6, 3.2, 3.2, 3.2, 0, 360, 48),
        arc_points(7.79, 3.2, 7.39, 6.8, 113, 180, 18),
    )
    put("7", 7.6, [(0.4, 10.0), (7.0, 10.0), (2.6, 0.0)])
    put(
        "8",
        7.6,
        arc_points(3.6, 7.6, 2.5, 2.4, 0, 360, 40),
        arc_points(3.6, 2.75, 3.0, 2.75, 0, 360, 44),
    )
    put(
        "9",
        7.6,
        arc_points(3.6, 6.8, 3.2, 3.2, 0, 360, 48),
        arc_points(-0.59, 6.8, 7.39, 6.8, -67, 0, 18),
    )
    return g


GLYPHS = _glyphs()


class TextShape:
    """One line of text placed on the canvas: its strokes as pixel-space segments, grouped per
    glyph with a bounding box, and its distance function."""

    def __init__(self, text, x, baseline, size, weight, slant=0.0, spacing=0.0, contrast=0.0,
                 nib=math.radians(35)):
        self.size = size
        self.weight = weight
        self.glyphs = []
        pen = 0.0
        for ch in text:
            advance, strokes = GLYPHS[ch]
            segs = []
            for stroke in strokes:
                pts = [
                    (x + (pen + gx + gy * slant) * size, baseline - gy * size) for gx, gy in stroke
                ]
                for (ax, ay), (bx, by) in zip(pts, pts[1:]):
                    dx, dy = bx - ax, by - ay
                    direction = math.atan2(-dy, dx)
                    r = weight * ((1.0 - contrast) + contrast * abs(math.sin(direction - nib)))
                    l2 = dx * dx + dy * dy
                    segs.append((ax, ay, dx, dy, 1.0 / l2 if l2 else 0.0, r))
            if segs:
                xs = [s[0] for s in segs] + [s[0] + s[2] for s in segs]
                ys = [s[1] for s in segs] + [s[1] + s[3] for s in segs]
                self.glyphs.append(((min(xs), min(ys), max(xs), max(ys)), segs))
            pen += advance + spacing
        self.advance = pen * size
        allb = [b for b, _ in self.glyphs]
        self.bbox = (
            min(b[0] for b in allb) - weight,
            min(b[1] for b in allb) - weight,
            max(b[2] for b in allb) + weight,
            max(b[3] for b in allb) + weight,
        )

    def sdf(self, margin):
        glyphs = self.glyphs
        far = margin + self.weight + 4.0

        def d(x, y):
            best = far
            for (x0, y0, x1, y1), segs in glyphs:
                if x < x0 - far or x > x1 + far or y < y0 - far or y > y1 + far:
                    continue
                for ax, ay, dx, dy, inv, r in segs:
                    t = ((x - ax) * dx + (y - ay) * dy) * inv
                    t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
                    v = math.hypot(x - ax - t * dx, y - ay - t * dy) - r
                    if v < best:
                        best = v
            return best

        return d

    def field(self, margin, width, height):
        return Field(self.sdf(margin), self.bbox, margin, width, height)


def measure(text, size, spacing=0.0):
    return sum(GLYPHS[ch][0] + spacing for ch in text) * size - spacing * size
