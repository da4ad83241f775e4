// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ShortString.h"

#include <algorithm>
#include <cstring>

namespace {
// Keeps any capacity a caller passes within 0 to 255, so an append can neither overrun data_ nor
// overflow the one-byte length_.
int ClampCapacity(int capacity) {
    return std::clamp(capacity, 0, ShortString::MaxLength);
}
} // namespace

void ShortString::Assign(std::string_view bytes, int capacity) {
    length_ = 0;
    Append(bytes, capacity);
}

void ShortString::Append(std::string_view bytes, int capacity) {
    // Negative when the string is already longer than the capacity; it then stays as it is, not
    // shortened.
    const int room = ClampCapacity(capacity) - length_;
    if (room <= 0) {
        return;
    }
    const int n = std::min(room, static_cast<int>(bytes.size()));
    std::memcpy(data_.data() + length_, bytes.data(), static_cast<std::size_t>(n));
    length_ = static_cast<std::uint8_t>(length_ + n);
}

void ShortString::Append(unsigned char c, int capacity) {
    const char ch = static_cast<char>(c);
    Append(std::string_view(&ch, 1), capacity);
}

void ShortString::Truncate(int length) {
    // A negative length is ignored too, leaving the string whole.
    if (length >= 0 && length < length_) {
        length_ = static_cast<std::uint8_t>(length);
    }
}

void ShortString::Delete(int pos, int count) {
    if (pos < 1 || pos > length_ || count <= 0) {
        return;
    }
    // Stops at the string's end: with length 5, pos 4 and count 9, only 2 characters go.
    count = std::min(count, length_ - pos + 1);
    // The ranges can overlap, hence memmove: deleting 2 at position 2 of "abcdef" moves "def"
    // down, giving "adef".
    std::memmove(data_.data() + pos - 1, data_.data() + pos - 1 + count,
                 static_cast<std::size_t>(length_ - (pos - 1) - count));
    length_ = static_cast<std::uint8_t>(length_ - count);
}

ShortString IntToShortString(long value) {
    return ShortString(std::to_string(value));
}
