// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The files of the old system that the program reads, built field by field for the tests and the
// benchmarks: every number in them is little-endian. The fields a reader checks are set as asked,
// even to values no writer would give; the rest are as Windows wrote them.

// A number of 16 or 32 bits as the files store it.
std::string Le16(std::uint16_t v);
std::string Le32(std::uint32_t v);
// Puts the low size bytes of value (at most 4) in place of the bytes at `at`, for a field inside
// a header that stands already (an executable's, an ACL's).
void PutLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value, std::size_t size);

// A wave file's "fmt " chunk of 16 bytes: the format tag (1 for PCM), channels, samples a second
// and bits a sample, with the byte rate and block alignment that follow from them.
std::string WaveFormatChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                            std::uint16_t bits);
// A "data" chunk that holds the bytes and whose size field says claimed.
std::string WaveDataChunk(const std::string& bytes, std::uint32_t claimed);
// The RIFF "WAVE" file around the chunks, whose size field counts them.
std::string RiffWave(const std::string& chunks);
// A plain PCM wave: its format chunk, then the samples' data chunk.
std::string PcmWave(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits,
                    const std::string& samples);

// The fields of a bitmap's information header. HeaderSize 12 gives the OS/2 core header (16-bit
// sizes, no compression); any other gives the 40-byte Windows header with that size in its first
// field, followed by Masks, padded with zeros to HeaderSize where that is larger (V4, V5), or
// after it as they stand (bit fields of a 40-byte header).
struct BitmapHeader {
    std::int32_t Width = 2;
    std::int32_t Height = 2;
    std::uint16_t Bits = 24;
    std::uint32_t Compression = 0;
    std::uint32_t HeaderSize = 40;
    std::uint32_t ColoursUsed = 0;
    std::string Masks;
};

// The file header and information header of a bitmap whose palette of paletteBytes follows them
// and whose pixelBytes of pixels start at offset: right after the palette when negative, and
// after a gap when further (the file's size counts the gap). For a file written in pieces.
std::string BitmapFileHead(const BitmapHeader& header, std::size_t paletteBytes,
                           std::size_t pixelBytes, std::int64_t offset = -1);
// The whole file, a gap of 0x55 bytes before the pixels where offset leaves one.
std::string BitmapFile(const BitmapHeader& header, const std::string& palette,
                       const std::string& pixels, std::int64_t offset = -1);
