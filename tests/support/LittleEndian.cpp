// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "LittleEndian.h"

namespace {

constexpr std::uint32_t FileHeaderSize = 14;
// 72 dots an inch.
constexpr std::uint32_t PixelsPerMetre = 2835;

std::string InformationHeader(const BitmapHeader& h, std::size_t pixelBytes) {
    if (h.HeaderSize == 12) {
        return Le32(12) + Le16(static_cast<std::uint16_t>(h.Width)) +
               Le16(static_cast<std::uint16_t>(h.Height)) + Le16(1) + Le16(h.Bits);
    }
    std::string info = Le32(h.HeaderSize) + Le32(static_cast<std::uint32_t>(h.Width)) +
                       Le32(static_cast<std::uint32_t>(h.Height)) + Le16(1) + Le16(h.Bits) +
                       Le32(h.Compression) + Le32(static_cast<std::uint32_t>(pixelBytes)) +
                       Le32(PixelsPerMetre) + Le32(PixelsPerMetre) + Le32(h.ColoursUsed) + Le32(0);
    std::string rest = h.Masks;
    if (h.HeaderSize > 40) {
        rest.resize(h.HeaderSize - 40, '\0');
    }
    return info + rest;
}

// Where the pixels start when offset does not say: right after the palette.
std::uint32_t NaturalOffset(std::size_t infoBytes, std::size_t paletteBytes) {
    return static_cast<std::uint32_t>(FileHeaderSize + infoBytes + paletteBytes);
}

std::uint32_t PixelOffset(std::uint32_t natural, std::int64_t offset) {
    return offset < 0 ? natural : static_cast<std::uint32_t>(offset);
}

} // namespace

std::string Le16(std::uint16_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}

std::string Le32(std::uint32_t v) {
    return Le16(static_cast<std::uint16_t>(v & 0xffff)) + Le16(static_cast<std::uint16_t>(v >> 16));
}

void PutLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value, std::size_t size) {
    bytes.replace(at, size, Le32(value).substr(0, size));
}

std::string WaveFormatChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                            std::uint16_t bits) {
    const auto block = static_cast<std::uint16_t>(channels * bits / 8);
    return "fmt " + Le32(16) + Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * block) +
           Le16(block) + Le16(bits);
}

std::string WaveDataChunk(const std::string& bytes, std::uint32_t claimed) {
    return "data" + Le32(claimed) + bytes;
}

std::string RiffWave(const std::string& chunks) {
    return "RIFF" + Le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string PcmWave(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits,
                    const std::string& samples) {
    return RiffWave(WaveFormatChunk(1, channels, rate, bits) +
                    WaveDataChunk(samples, static_cast<std::uint32_t>(samples.size())));
}

std::string BitmapFileHead(const BitmapHeader& header, std::size_t paletteBytes,
                           std::size_t pixelBytes, std::int64_t offset) {
    const std::string info = InformationHeader(header, pixelBytes);
    const std::uint32_t natural = NaturalOffset(info.size(), paletteBytes);
    const std::uint32_t start = PixelOffset(natural, offset);
    const std::uint32_t gap = start > natural ? start - natural : 0;
    const auto size = static_cast<std::uint32_t>(natural + gap + pixelBytes);
    return "BM" + Le32(size) + Le32(0) + Le32(start) + info;
}

std::string BitmapFile(const BitmapHeader& header, const std::string& palette,
                       const std::string& pixels, std::int64_t offset) {
    const std::string head = BitmapFileHead(header, palette.size(), pixels.size(), offset);
    const std::uint32_t natural = static_cast<std::uint32_t>(head.size() + palette.size());
    const std::uint32_t start = PixelOffset(natural, offset);
    return head + palette + std::string(start > natural ? start - natural : 0, '\x55') + pixels;
}
