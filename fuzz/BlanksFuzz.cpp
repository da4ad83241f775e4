// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// NormalizeDir, the blank routines and the upper-case rule on arbitrary strings. The first byte
// picks the capacity of the caller's variable (1 to 255); the rest, cut to that capacity, is the
// string. Each result is checked against the rules written out here once more, independently of
// the routines: the blank is code 32 alone, and upper case maps a-z, а-я and ё only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TextRoutines.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "text routine invariant broken: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what) {
    if (!condition) {
        Fail(what);
    }
}

unsigned char Upper(unsigned char c) {
    if ((c >= 97 && c <= 122) || c >= 224) {
        return static_cast<unsigned char>(c - 32);
    }
    return c == 184 ? 168 : c;
}

std::string StripBlanks(std::string_view s, bool leading, bool trailing) {
    std::size_t first = 0;
    std::size_t last = s.size();
    while (leading && first < last && s[first] == ' ') {
        ++first;
    }
    while (trailing && last > first && s[last - 1] == ' ') {
        --last;
    }
    return std::string(s.substr(first, last - first));
}

std::string Uppered(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int capacity = data[0] % ShortString::MaxLength + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    bytes = bytes.substr(0, static_cast<std::size_t>(capacity));
    const ShortString original(bytes);

    ShortString s = original;
    CutTrailingBlanks(s, capacity);
    Check(s.View() == StripBlanks(bytes, false, true), "CutTrailingBlanks");
    s = original;
    CutLeadingBlanks(s, capacity);
    Check(s.View() == StripBlanks(bytes, true, false), "CutLeadingBlanks");
    s = original;
    CutBlanks(s, capacity);
    const std::string trimmed = StripBlanks(bytes, true, true);
    Check(s.View() == trimmed, "CutBlanks");

    s = original;
    UpperRus(s, capacity);
    Check(s.View() == Uppered(std::string(bytes)), "UpperRus");
    for (int i = 0; i < 256; ++i) {
        unsigned char c = static_cast<unsigned char>(i);
        UpCaseRus(c);
        Check(c == Upper(static_cast<unsigned char>(i)), "UpCaseRus");
    }

    ShortString dir = original;
    const bool latin = NormalizeDir(dir, capacity);
    std::string expected = Uppered(trimmed);
    if (!expected.empty() && expected.back() != '\\' &&
        expected.size() < static_cast<std::size_t>(capacity)) {
        expected += '\\';
    }
    Check(dir.View() == expected, "NormalizeDir");
    Check(dir.Length() <= capacity, "NormalizeDir passed the capacity");
    if (!dir.IsEmpty()) {
        Check(dir[1] != ' ' && dir[dir.Length()] != ' ', "NormalizeDir left an outer blank");
        Check(dir[dir.Length()] == '\\' || dir.Length() == capacity,
              "NormalizeDir left no backslash at the end of a name with room for one");
    }
    Check(latin == (dir.IsEmpty() || (dir[1] >= 'A' && dir[1] <= 'Z')), "NormalizeDir's result");
    ShortString again = dir;
    NormalizeDir(again, capacity);
    Check(again == dir, "NormalizeDir is not idempotent");
    return 0;
}
