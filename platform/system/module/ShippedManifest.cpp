// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ShippedManifest.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

bool Digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ChecksumForm(std::string_view sum) {
    const auto dash = sum.find('-');
    return dash != std::string_view::npos && Digits(sum.substr(0, dash)) &&
           Digits(sum.substr(dash + 1));
}

} // namespace

bool ShippedName(std::string_view name) {
    const bool plain =
        !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '.' || c == '_' || c == '-';
        });
    // The installation's own patterns (cmake/Install.cmake), case and all.
    return plain && (name.ends_with(".BMP") || name.ends_with(".wav"));
}

std::string ShippedChecksum(std::string_view bytes) {
    // Eight bytes a step (slicing by eight): every start of the installed program sums each
    // shipped file, megabytes of pictures, and a byte a step took a quarter of its instructions
    // to the first frame. Table k holds what a byte does to the CRC with k bytes behind it.
    using Tables = std::array<std::array<std::uint32_t, 256>, 8>;
    static const Tables tables = [] {
        Tables t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i << 24;
            for (int bit = 0; bit < 8; ++bit) {
                c = (c & 0x80000000u) != 0 ? (c << 1) ^ 0x04C11DB7u : c << 1;
            }
            t[0][i] = c;
        }
        for (std::size_t k = 1; k < t.size(); ++k) {
            for (std::size_t i = 0; i < 256; ++i) {
                t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
            }
        }
        return t;
    }();
    const auto& t = tables;
    std::uint32_t crc = 0;
    const auto add = [&](unsigned char byte) { crc = (crc << 8) ^ t[0][(crc >> 24) ^ byte]; };
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    for (; left >= 8; left -= 8, p += 8) {
        const std::uint32_t high = crc ^ (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                                          std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]});
        crc = t[7][high >> 24] ^ t[6][(high >> 16) & 0xff] ^ t[5][(high >> 8) & 0xff] ^
              t[4][high & 0xff] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; left != 0; --left, ++p) {
        add(*p);
    }
    for (std::uint64_t n = bytes.size(); n != 0; n >>= 8) {
        add(static_cast<unsigned char>(n & 0xff));
    }
    return std::to_string(~crc) + "-" + std::to_string(bytes.size());
}

std::map<std::string, std::string> ParseShippedManifest(std::string_view text,
                                                        std::string_view program) {
    std::map<std::string, std::string> sums;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const auto blank = line.find(' ');
        if (blank == std::string_view::npos) {
            continue;
        }
        const std::string_view sum = line.substr(0, blank);
        const std::string_view name = line.substr(blank + 1);
        if (ChecksumForm(sum) && (ShippedName(name) || (!program.empty() && name == program))) {
            sums.emplace(name, sum);
        }
    }
    return sums;
}

std::string FormatShippedManifest(const std::map<std::string, std::string>& sums) {
    std::string text;
    for (const auto& [name, sum] : sums) {
        text += sum + " " + name + "\n";
    }
    return text;
}
