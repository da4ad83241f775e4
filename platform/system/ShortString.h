// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A string of 0 to 255 one-byte characters in Windows-1251, positions counted from 1. Every
// assignment and append is cut at a capacity: 255 for the type itself, or the smaller capacity
// that a routine changing a string in place is handed with it.
class ShortString {
public:
    static constexpr int MaxLength = 255;

    ShortString() = default;
    ShortString(std::string_view bytes) { Assign(bytes); } // NOLINT: converts like the old type
    ShortString(const char* zeroTerminated) : ShortString(std::string_view(zeroTerminated)) {}

    int Length() const { return length_; }
    bool IsEmpty() const { return length_ == 0; }

    // Position 1 is the first character. Positions outside 1..Length() are the caller's fault.
    unsigned char operator[](int pos) const { return data_[pos - 1]; }
    unsigned char& At(int pos) { return data_[pos - 1]; }

    std::string_view View() const {
        return {reinterpret_cast<const char*>(data_.data()), static_cast<std::size_t>(length_)};
    }
    std::string Str() const { return std::string(View()); }

    void Assign(std::string_view bytes, int capacity = MaxLength);
    void Append(std::string_view bytes, int capacity = MaxLength);
    void Append(unsigned char c, int capacity = MaxLength);
    void Append(const ShortString& s, int capacity = MaxLength) { Append(s.View(), capacity); }
    // A literal converts to both a ShortString and a string_view; these take it without ambiguity.
    void Append(const char* zeroTerminated, int capacity = MaxLength) {
        Append(std::string_view(zeroTerminated), capacity);
    }
    // Shortens the string; a longer length than the current one is ignored.
    void Truncate(int length);
    // Deletes count characters from position pos, as the old Delete did.
    void Delete(int pos, int count);
    void Clear() { length_ = 0; }

    friend ShortString operator+(const ShortString& a, const ShortString& b) {
        ShortString r = a;
        r.Append(b);
        return r;
    }
    friend ShortString operator+(const ShortString& a, std::string_view b) {
        ShortString r = a;
        r.Append(b);
        return r;
    }
    friend ShortString operator+(const ShortString& a, const char* b) {
        return a + std::string_view(b);
    }
    friend bool operator==(const ShortString& a, const ShortString& b) {
        return a.View() == b.View();
    }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const ShortString& a, const char* b) {
        return a.View() == std::string_view(b);
    }

private:
    std::uint8_t length_ = 0;
    std::array<unsigned char, MaxLength> data_{};
};

// The decimal text of a number, without blanks or leading zeros, as the old Str did.
ShortString IntToShortString(long value);
