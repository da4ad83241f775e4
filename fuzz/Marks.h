// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

// Qt's and SDL's code carries no coverage instrumentation, so the fuzzer cannot tell which of
// their paths an input took, and would keep only the few inputs that change something in our own
// code. A target therefore marks what an input declares and what came of it (its kind, its
// sizes, success or failure): every mark is a function of its own, and reaching one for the first
// time is new coverage, so the fuzzer keeps one input for every kind it meets and mutates from
// there.
namespace marks {

constexpr std::size_t Count = 256;

// Keeps the functions apart: without a body of their own the linker could fold them into one.
inline volatile std::size_t Sink = 0;

template <std::size_t N> [[gnu::noinline]] void Seen() {
    Sink = N;
}

template <std::size_t... N>
constexpr std::array<void (*)(), Count> Table(std::index_sequence<N...>) {
    return {&Seen<N>...};
}

inline constexpr auto All = Table(std::make_index_sequence<Count>());

} // namespace marks

// Marks one value of one property of the input; properties are numbered from 0 and have 16
// values each, larger values sharing the last one.
inline void Mark(std::size_t property, std::size_t value) {
    const std::size_t slot = property * 16 + (value < 15 ? value : 15);
    marks::All[slot % marks::Count]();
}

// The number of binary digits of a size: the same mark for sizes of one order of magnitude.
inline std::size_t Magnitude(unsigned long long size) {
    std::size_t digits = 0;
    while (size != 0) {
        size >>= 1;
        ++digits;
    }
    return digits / 2;
}

// A little-endian field of a header; bytes beyond the input read as 0.
inline std::uint32_t Le(const std::uint8_t* data, std::size_t size, std::size_t at,
                        std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes && at + i < size; ++i) {
        value |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
    }
    return value;
}

// The position of a value among the known ones, from 1; an unknown value is one past the last.
inline std::size_t Code(std::uint32_t value, std::initializer_list<std::uint32_t> known) {
    std::size_t code = 1;
    for (const std::uint32_t k : known) {
        if (value == k) {
            return code;
        }
        ++code;
    }
    return code;
}
