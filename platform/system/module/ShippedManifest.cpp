// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ShippedManifest.h"

#include <algorithm>
#include <array>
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
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i << 24;
            for (int bit = 0; bit < 8; ++bit) {
                c = (c & 0x80000000u) != 0 ? (c << 1) ^ 0x04C11DB7u : c << 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    const auto add = [&](unsigned char byte) { crc = (crc << 8) ^ table[(crc >> 24) ^ byte]; };
    for (const char c : bytes) {
        add(static_cast<unsigned char>(c));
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
