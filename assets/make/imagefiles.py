# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Writers for the image files the program ships: 8-bit and 4-bit Windows bitmaps, a 16-colour
icon with its transparency mask, and a PNG; and the reduction of a true-colour picture to a
256-colour palette (variance-splitting median cut with Floyd-Steinberg error diffusion)."""

import struct
import zlib

# The standard 16-colour Windows palette in its usual index order.
STANDARD16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# Perceptual weights for colour distances: the eye tells greens apart best and blues worst.
WR, WG, WB = 0.30, 0.59, 0.16


def _box_stats(entries):
    n = sr = sg = sb = sq = 0.0
    for (r, g, b), c in entries:
        n += c
        sr += r * c
        sg += g * c
        sb += b * c
        sq += (WR * r * r + WG * g * g + WB * b * b) * c
    mean = (sr / n, sg / n, sb / n)
    err = sq - n * (WR * mean[0] ** 2 + WG * mean[1] ** 2 + WB * mean[2] ** 2)
    return n, mean, err


def median_cut(rows, count=256):
    """A palette of count colours for the picture: boxes of colour space are split where the
    weighted squared error is largest, at the point along their widest axis that leaves half the
    pixels on either side."""
    hist = {}
    for row in rows:
        for r, g, b in row:
            key = (r >> 1 << 1, g >> 1 << 1, b >> 1 << 1)
            hist[key] = hist.get(key, 0) + 1
    boxes = [list(hist.items())]
    stats = [_box_stats(boxes[0])]
    while len(boxes) < count:
        best = max(range(len(boxes)), key=lambda i: stats[i][2] if len(boxes[i]) > 1 else -1)
        box = boxes[best]
        if len(box) < 2:
            break
        spans = []
        for axis, w in ((0, WR), (1, WG), (2, WB)):
            vals = [e[0][axis] for e in box]
            spans.append(((max(vals) - min(vals)) * w, axis))
        axis = max(spans)[1]
        box.sort(key=lambda e: e[0][axis])
        total = sum(c for _, c in box)
        acc = 0
        cut = 1
        for i, (_, c) in enumerate(box):
            acc += c
            if acc * 2 >= total:
                cut = min(max(i + 1, 1), len(box) - 1)
                break
        lo, hi = box[:cut], box[cut:]
        boxes[best] = lo
        stats[best] = _box_stats(lo)
        boxes.append(hi)
        stats.append(_box_stats(hi))
    palette = [tuple(int(v + 0.5) for v in s[1]) for s in stats]
    return palette


class Nearest:
    """Nearest palette entry by weighted distance, memoised on a slightly coarsened colour."""

    def __init__(self, palette):
        self.palette = palette
        self.cache = {}

    def __call__(self, r, g, b):
        key = (int(r) >> 2, int(g) >> 2, int(b) >> 2)
        hit = self.cache.get(key)
        if hit is None:
            best = 0
            bd = float("inf")
            for i, (pr, pg, pb) in enumerate(self.palette):
                d = WR * (pr - r) ** 2 + WG * (pg - g) ** 2 + WB * (pb - b) ** 2
                if d < bd:
                    bd = d
                    best = i
            hit = best
            self.cache[key] = hit
        return hit


def quantise(rows, palette, dither=0.85):
    """Maps each pixel to a palette index, diffusing part of each pixel's error to its
    neighbours (serpentine Floyd-Steinberg), which keeps long gradients smooth."""
    h = len(rows)
    w = len(rows[0])
    nearest = Nearest(palette)
    out = []
    err_next = [0.0] * (w * 3)
    err_cur = None
    for y in range(h):
        row = rows[y]
        indices = [0] * w
        err_cur, err_next = err_next, [0.0] * (w * 3)
        rev = y % 2 == 1
        xs = range(w - 1, -1, -1) if rev else range(w)
        step = -1 if rev else 1
        for x in xs:
            j = x * 3
            r = min(255.0, max(0.0, row[x][0] + err_cur[j]))
            g = min(255.0, max(0.0, row[x][1] + err_cur[j + 1]))
            b = min(255.0, max(0.0, row[x][2] + err_cur[j + 2]))
            k = nearest(r, g, b)
            indices[x] = k
            pr, pg, pb = palette[k]
            er, eg, eb = (r - pr) * dither, (g - pg) * dither, (b - pb) * dither
            xn = x + step
            if 0 <= xn < w:
                jn = xn * 3
                err_cur[jn] += er * 7 / 16
                err_cur[jn + 1] += eg * 7 / 16
                err_cur[jn + 2] += eb * 7 / 16
            for xo, f in ((x - step, 3 / 16), (x, 5 / 16), (x + step, 1 / 16)):
                if 0 <= xo < w:
                    jo = xo * 3
                    err_next[jo] += er * f
                    err_next[jo + 1] += eg * f
                    err_next[jo + 2] += eb * f
        out.append(indices)
    return out


def bmp8(indices, palette):
    """An 8-bit Windows bitmap: file header, BITMAPINFOHEADER with no colour counts, a full
    256-entry palette, and rows bottom first, each padded to a multiple of 4 bytes."""
    h = len(indices)
    w = len(indices[0])
    stride = (w + 3) & ~3
    image = bytearray()
    for row in reversed(indices):
        image += bytes(row) + bytes(stride - w)
    pal = bytearray()
    for i in range(256):
        r, g, b = palette[i] if i < len(palette) else (0, 0, 0)
        pal += bytes((b, g, r, 0))
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(image), 0, 0, 0, 0)
    return header + info + bytes(pal) + bytes(image)


def _pack4(indices):
    h = len(indices)
    w = len(indices[0])
    stride = ((w + 1) // 2 + 3) & ~3
    out = bytearray()
    for row in reversed(indices):
        line = bytearray()
        for x in range(0, w, 2):
            hi = row[x]
            lo = row[x + 1] if x + 1 < w else 0
            line.append((hi << 4) | lo)
        out += line + bytes(stride - len(line))
    return bytes(out), h


def _palette16():
    return b"".join(bytes((b, g, r, 0)) for r, g, b in STANDARD16)


def bmp4(indices):
    """A 4-bit Windows bitmap with the standard 16-colour palette."""
    h = len(indices)
    w = len(indices[0])
    image, _ = _pack4(indices)
    pal = _palette16()
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(image), 0, 0, 0, 0)
    return header + info + pal + image


def ico4(indices, opaque):
    """A one-image icon: a 4-bit colour bitmap followed by its 1-bit AND mask, in which a set
    bit lets the screen show through. Transparent pixels carry colour 0 so that the XOR step
    leaves the screen as it is."""
    h = len(indices)
    w = len(indices[0])
    colour = [[indices[y][x] if opaque[y][x] else 0 for x in range(w)] for y in range(h)]
    xor, _ = _pack4(colour)
    mask_stride = ((w + 7) // 8 + 3) & ~3
    mask = bytearray()
    for y in reversed(range(h)):
        line = bytearray(mask_stride)
        for x in range(w):
            if not opaque[y][x]:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    pal = _palette16()
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + pal + xor + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w, h, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def png_rgba(pixels):
    """A PNG of 8-bit RGBA rows given as lists of (r, g, b, a)."""
    h = len(pixels)
    w = len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", ihdr)
        + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + chunk(b"IEND", b"")
    )
