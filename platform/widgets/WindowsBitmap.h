// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>

// The largest Windows bitmap file that is read, and the largest pixel array that a bitmap's
// header may describe. The day picture is shown stretched to 425 × 250, so no picture needs more
// than a camera's photograph: 256 MiB holds every 24-bit bitmap up to 89 million pixels (7000 ×
// 7000 is 147 MB), reads in a fraction of a second, and is far below the 2 GiB at which a BMP's
// 32-bit size fields stop meaning anything. Memory is not what it bounds: the picture is sampled
// straight into the size it is shown at, so only time grows with the file.
constexpr std::uint64_t MaxBitmapBytes = 256ULL * 1024 * 1024;

// A file of at most this size is read whole, in one call, and decoded from memory: every picture
// of the size it is shown at (425 × 250 is 425 KB at 32 bits) and one of 640 × 480 at 24 bits.
// A larger file is read a row at a time, only the rows shown, so that what it holds in memory
// stays at a row's window and the shown picture.
constexpr std::uint64_t WholeReadBytes = std::uint64_t{1024} * 1024;

// Decodes the Windows bitmap (BMP) in an open file: Windows 3 and later and OS/2 1.x headers,
// 1, 4 and 8 bits with a palette, RLE4 and RLE8, 16, 24 and 32 bits with or without bit fields,
// bottom-up and top-down. Pictures wider or taller than atMost are sampled down to it, each way
// on its own, by nearest neighbour as a stretched picture is drawn; the result is RGB32 (ARGB32
// when the bit fields carry alpha). Empty when the bytes are no bitmap that can be shown, or are
// larger than MaxBitmapBytes. Only this reader is asked, whatever the bytes look like.
std::optional<QImage> ReadWindowsBitmap(int fd, QSize atMost);
