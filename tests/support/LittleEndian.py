# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The wave and bitmap files of the old system, built field by field for the whole-program tests,
the fuzz seeds and the benchmarks, as LittleEndian.h builds them for the C++ ones: every number in
them is little-endian. The fields a reader checks are set as asked, even to values no writer
would give; the rest are as Windows wrote them."""
import struct

# 72 dots an inch.
PIXELS_PER_METRE = 2835


def pcm_format(tag, channels, rate, bits):
    """The body of a wave file's "fmt " chunk: the format tag (1 for PCM), channels, samples a
    second and bits a sample, with the byte rate and block alignment that follow from them."""
    block = channels * bits // 8
    return struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)


def riff_wave(fmt, data, extra=b""):
    """A RIFF "WAVE" file of the format chunk's body, any chunks given in extra, and the data
    chunk, padded to an even length as RIFF pads every chunk."""
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra
    body += b"data" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
    return b"RIFF" + struct.pack("<I", len(body)) + body


def bitmap_head(width, height, bits, data_size, palette=b"", compression=0, header=40,
                masks=b""):
    """What comes before the pixels of a Windows bitmap whose pixel data holds data_size bytes:
    the file header, the information header and the palette, whose entries are the colours used.
    A header of 12 bytes is OS/2's core header; one larger than 40 bytes (V4, V5) holds the masks
    after its first 40, padded with zeros. For a file written a row at a time."""
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression, data_size,
                           PIXELS_PER_METRE, PIXELS_PER_METRE, len(palette) // 4, 0)
        info += masks + bytes(header - 40 - len(masks))
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + data_size, 0, 0, offset) + info + palette


def bitmap(width, height, bits, pixels, palette=b"", compression=0, header=40, masks=b""):
    """A whole Windows bitmap file (see bitmap_head)."""
    return bitmap_head(width, height, bits, len(pixels), palette, compression, header,
                       masks) + pixels
