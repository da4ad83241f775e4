# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""A small software rasteriser: a floating-point RGB canvas and shapes given as signed distance
functions, so that every edge is anti-aliased by its exact pixel coverage rather than by brute
supersampling. Colours are sRGB components in 0..255."""

import math


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def hexcolour(text):
    text = text.lstrip("#")
    return (float(int(text[0:2], 16)), float(int(text[2:4], 16)), float(int(text[4:6], 16)))


def ramp(stops, t):
    """Colour at t along a list of (position, colour) stops, with smoothstep easing between
    stops so that the bands of a long gradient do not show as corners."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            u = (t - p0) / (p1 - p0) if p1 > p0 else 1.0
            u = u * u * (3.0 - 2.0 * u)
            return mix(c0, c1, u)
    return stops[-1][1]


def shade(colour, factor):
    """Darkens (factor < 1) or lightens towards white (factor > 1) a colour."""
    if factor <= 1.0:
        return (colour[0] * factor, colour[1] * factor, colour[2] * factor)
    t = clamp(factor - 1.0)
    return mix(colour, (255.0, 255.0, 255.0), t)


# Signed distance functions. Each returns a function of (x, y) giving the distance in pixels from
# the shape's outline, negative inside.


def sd_circle(cx, cy, r):
    def d(x, y):
        return math.hypot(x - cx, y - cy) - r

    return d


def sd_ring(cx, cy, r, half_width):
    def d(x, y):
        return abs(math.hypot(x - cx, y - cy) - r) - half_width

    return d


def sd_ellipse(cx, cy, rx, ry, angle=0.0):
    """An approximate distance that is exact on the outline, which is all coverage needs."""
    ca, sa = math.cos(angle), math.sin(angle)

    def d(x, y):
        px, py = x - cx, y - cy
        u = (px * ca + py * sa) / rx
        v = (-px * sa + py * ca) / ry
        k0 = math.sqrt(u * u + v * v)
        if k0 == 0.0:
            return -min(rx, ry)
        k1 = math.sqrt(u * u / (rx * rx) + v * v / (ry * ry))
        return k0 * (k0 - 1.0) / k1

    return d


def sd_box(cx, cy, hw, hh, radius=0.0, angle=0.0):
    ca, sa = math.cos(angle), math.sin(angle)
    bx, by = hw - radius, hh - radius

    def d(x, y):
        px, py = x - cx, y - cy
        u = abs(px * ca + py * sa) - bx
        v = abs(-px * sa + py * ca) - by
        outside = math.hypot(max(u, 0.0), max(v, 0.0))
        return outside + min(max(u, v), 0.0) - radius

    return d


def sd_rect(x0, y0, x1, y1, radius=0.0):
    return sd_box((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, radius)


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0.0 else clamp(((x - ax) * dx + (y - ay) * dy) / l2)
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def sd_capsule(ax, ay, bx, by, r):
    def d(x, y):
        return segment_distance(x, y, ax, ay, bx, by) - r

    return d


def sd_polyline(points, r):
    segs = list(zip(points, points[1:]))

    def d(x, y):
        return min(segment_distance(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - r

    return d


def sd_polygon(points):
    """Distance to a simple polygon, negative inside (even-odd rule)."""
    n = len(points)

    def d(x, y):
        best = float("inf")
        inside = False
        j = n - 1
        for i in range(n):
            ax, ay = points[j]
            bx, by = points[i]
            best = min(best, segment_distance(x, y, ax, ay, bx, by))
            if (by > y) != (ay > y) and x < (ax - bx) * (y - by) / (ay - by) + bx:
                inside = not inside
            j = i
        return -best if inside else best

    return d


def sd_union(*fs):
    def d(x, y):
        return min(f(x, y) for f in fs)

    return d


def sd_smooth_union(f, g, k):
    def d(x, y):
        a, b = f(x, y), g(x, y)
        h = clamp(0.5 + 0.5 * (b - a) / k)
        return b + (a - b) * h - k * h * (1.0 - h)

    return d


def sd_subtract(f, g):
    """f with g cut away."""

    def d(x, y):
        return max(f(x, y), -g(x, y))

    return d


def sd_intersect(f, g):
    def d(x, y):
        return max(f(x, y), g(x, y))

    return d


def sd_offset(f, amount):
    def d(x, y):
        return f(x, y) - amount

    return d


def sd_translate(f, dx, dy):
    def d(x, y):
        return f(x - dx, y - dy)

    return d


def arc_points(cx, cy, rx, ry, a0, a1, steps=None):
    """Points along an elliptical arc from angle a0 to a1 (degrees, counter-clockwise, y up)."""
    if steps is None:
        steps = max(4, int(abs(a1 - a0) / 7.5))
    pts = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts


class Canvas:
    def __init__(self, width, height, colour=(0.0, 0.0, 0.0)):
        self.width = width
        self.height = height
        n = width * height
        self.r = [colour[0]] * n
        self.g = [colour[1]] * n
        self.b = [colour[2]] * n

    def fill(self, paint):
        w = self.width
        for y in range(self.height):
            for x in range(w):
                c = paint(x + 0.5, y + 0.5)
                i = y * w + x
                self.r[i], self.g[i], self.b[i] = c

    def pixel(self, x, y):
        i = y * self.width + x
        return (self.r[i], self.g[i], self.b[i])

    def _blend(self, i, c, a):
        r, g, b = self.r, self.g, self.b
        r[i] += (c[0] - r[i]) * a
        g[i] += (c[1] - g[i]) * a
        b[i] += (c[2] - b[i]) * a

    def _clip(self, bbox, margin):
        x0, y0, x1, y1 = bbox
        return (
            max(0, int(math.floor(x0 - margin))),
            max(0, int(math.floor(y0 - margin))),
            min(self.width, int(math.ceil(x1 + margin)) + 1),
            min(self.height, int(math.ceil(y1 + margin)) + 1),
        )

    def draw(self, sdf, bbox, paint, opacity=1.0, soft=1.0):
        """Paints the inside of a shape. paint is a colour or a function of (x, y) giving one;
        soft widens the anti-aliasing ramp for blurred edges."""
        x0, y0, x1, y1 = self._clip(bbox, soft + 1)
        flat = not callable(paint)
        w = self.width
        half = 0.5 * soft
        for y in range(y0, y1):
            py = y + 0.5
            for x in range(x0, x1):
                px = x + 0.5
                dist = sdf(px, py)
                if dist >= half:
                    continue
                a = 1.0 if dist <= -half else 0.5 - dist / soft
                self._blend(y * w + x, paint if flat else paint(px, py), a * opacity)

    def glow(self, sdf, bbox, colour, radius, strength, inside=True, additive=False):
        """A soft halo that falls off with distance from the outline (a Gaussian of it)."""
        x0, y0, x1, y1 = self._clip(bbox, radius * 3)
        w = self.width
        cut = radius * 3
        for y in range(y0, y1):
            py = y + 0.5
            for x in range(x0, x1):
                px = x + 0.5
                dist = sdf(px, py)
                if dist > cut:
                    continue
                if dist < 0:
                    if not inside:
                        continue
                    dist = 0.0
                a = strength * math.exp(-(dist / radius) ** 2)
                i = y * w + x
                if additive:
                    self.r[i] = min(255.0, self.r[i] + colour[0] * a)
                    self.g[i] = min(255.0, self.g[i] + colour[1] * a)
                    self.b[i] = min(255.0, self.b[i] + colour[2] * a)
                else:
                    self._blend(i, colour, min(1.0, a))

    def modulate(self, sdf, bbox, func):
        """Applies func(x, y, (r, g, b), coverage) -> (r, g, b) inside a shape, for shading
        effects that depend on what is already painted."""
        x0, y0, x1, y1 = self._clip(bbox, 2)
        w = self.width
        for y in range(y0, y1):
            py = y + 0.5
            for x in range(x0, x1):
                px = x + 0.5
                dist = sdf(px, py)
                if dist >= 0.5:
                    continue
                a = 1.0 if dist <= -0.5 else 0.5 - dist
                i = y * w + x
                c = func(px, py, (self.r[i], self.g[i], self.b[i]), a)
                self._blend(i, c, a)

    def draw_field(self, field, paint, opacity=1.0, dx=0, dy=0, soft=1.0):
        """Paints a precomputed distance field (see Field) at an integer offset."""
        w = self.width
        half = 0.5 * soft
        flat = not callable(paint)
        for fy in range(field.h):
            y = field.y0 + fy + dy
            if y < 0 or y >= self.height:
                continue
            row = fy * field.w
            for fx in range(field.w):
                x = field.x0 + fx + dx
                if x < 0 or x >= w:
                    continue
                dist = field.d[row + fx]
                if dist >= half:
                    continue
                a = 1.0 if dist <= -half else 0.5 - dist / soft
                c = paint if flat else paint(x + 0.5, y + 0.5)
                self._blend(y * w + x, c, a * opacity)

    def glow_field(self, field, colour, radius, strength, dx=0, dy=0, additive=False):
        w = self.width
        for fy in range(field.h):
            y = field.y0 + fy + dy
            if y < 0 or y >= self.height:
                continue
            row = fy * field.w
            for fx in range(field.w):
                x = field.x0 + fx + dx
                if x < 0 or x >= w:
                    continue
                dist = max(0.0, field.d[row + fx])
                a = strength * math.exp(-(dist / radius) ** 2)
                if a < 0.002:
                    continue
                i = y * w + x
                if additive:
                    self.r[i] = min(255.0, self.r[i] + colour[0] * a)
                    self.g[i] = min(255.0, self.g[i] + colour[1] * a)
                    self.b[i] = min(255.0, self.b[i] + colour[2] * a)
                else:
                    self._blend(i, colour, min(1.0, a))

    def rows(self):
        """The pixels as rows of integer (r, g, b), top row first."""
        w = self.width
        out = []
        for y in range(self.height):
            row = []
            for x in range(w):
                i = y * w + x
                row.append(
                    (
                        int(clamp(self.r[i], 0, 255) + 0.5),
                        int(clamp(self.g[i], 0, 255) + 0.5),
                        int(clamp(self.b[i], 0, 255) + 0.5),
                    )
                )
            out.append(row)
        return out


class Field:
    """Distance values of one shape sampled once over its bounding box, so that the shape can be
    painted several times (shadow, glow, fill) without evaluating an expensive function again."""

    def __init__(self, sdf, bbox, margin, width, height):
        x0, y0, x1, y1 = bbox
        self.x0 = max(0, int(math.floor(x0 - margin)))
        self.y0 = max(0, int(math.floor(y0 - margin)))
        xe = min(width, int(math.ceil(x1 + margin)) + 1)
        ye = min(height, int(math.ceil(y1 + margin)) + 1)
        self.w = max(0, xe - self.x0)
        self.h = max(0, ye - self.y0)
        self.d = []
        for fy in range(self.h):
            py = self.y0 + fy + 0.5
            for fx in range(self.w):
                self.d.append(sdf(self.x0 + fx + 0.5, py))
