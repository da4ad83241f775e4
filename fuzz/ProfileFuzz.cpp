// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The profile service on arbitrary file bytes. The input is three lines, the section, the key
// and the value, followed by the file. A write must change nothing but its own entry (and the
// section header it may add): every other line of the file survives byte for byte, and reading
// the entry back gives the value written, as far as the format can carry it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "CaseRule.h"
#include "Profile.h"

namespace {

constexpr std::string_view Blanks = " \t\r\v\f";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "profile invariant broken: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what) {
    if (!condition) {
        Fail(what);
    }
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

std::string_view TakeLine(std::string_view& input) {
    const auto lf = input.find('\n');
    const std::string_view line = input.substr(0, lf);
    input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
    return line;
}

// Lines with their line ends (CR LF, LF or a lone CR); the last one may have none.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        std::size_t length = text.size();
        if (end != std::string_view::npos) {
            length = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        }
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

bool HasLineEnd(std::string_view line) {
    return line.ends_with('\n') || line.ends_with('\r');
}

// What a reader gives back for a value as written: blanks around it do not count, and one pair
// of matching quotes is taken off.
std::string_view ValueAsRead(std::string_view value) {
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// A name that the format can hold: a section without ']' and a key without '=' that does not
// start like a comment or a section, none of the three with a line end (CR or LF) in it; blanks
// around the section and the key are no part of them.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view trimmedKey = Trim(key);
    return Trim(section).find_first_of("]\r\n") == std::string_view::npos &&
           trimmedKey.find_first_of("=\r\n") == std::string_view::npos &&
           (trimmedKey.empty() || (trimmedKey.front() != ';' && trimmedKey.front() != '[')) &&
           value.find_first_of("\r\n") == std::string_view::npos;
}

bool IsEntryOf(std::string_view line, std::string_view key) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '[') {
        return false;
    }
    const auto equals = text.find('=');
    return equals != std::string_view::npos &&
           SameByCaseRule(Trim(text.substr(0, equals)), Trim(key));
}

void CheckOnlyEntryChanged(std::string_view before, std::string_view after,
                           std::string_view section, std::string_view key, std::string_view value) {
    if (before.starts_with(ByteOrderMark)) {
        Check(after.starts_with(ByteOrderMark), "byte-order mark lost");
        before.remove_prefix(ByteOrderMark.size());
        after.remove_prefix(ByteOrderMark.size());
    }
    const auto in = Lines(before);
    const auto out = Lines(after);
    std::size_t head = 0;
    while (head < in.size() && head < out.size() && in[head] == out[head]) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < in.size() - head && tail < out.size() - head &&
           in[in.size() - 1 - tail] == out[out.size() - 1 - tail]) {
        ++tail;
    }
    std::vector<std::string_view> removed(in.begin() + static_cast<long>(head),
                                          in.end() - static_cast<long>(tail));
    std::vector<std::string_view> added(out.begin() + static_cast<long>(head),
                                        out.end() - static_cast<long>(tail));
    // A last line without a line end keeps its bytes and only gains CR LF.
    if (!removed.empty() && !HasLineEnd(removed.front()) && !added.empty()) {
        const std::string_view kept = removed.front();
        const std::string_view grown = added.front();
        if (grown.size() > kept.size() && grown.starts_with(kept) &&
            grown.substr(kept.size()) == "\r\n") {
            removed.erase(removed.begin());
            added.erase(added.begin());
        }
    }
    if (added.empty() && removed.empty()) {
        return; // the entry was there, written exactly as now
    }
    Check(removed.size() <= 1, "more than one line of the file changed");
    if (removed.size() == 1) {
        Check(IsEntryOf(removed.front(), key), "a line other than the entry was changed");
    }
    Check(!added.empty() && added.size() <= 2, "the write added other lines than its own");
    const std::string_view entry = added.back();
    Check(entry.ends_with("\r\n"), "the entry line does not end with CR LF");
    const std::string expectedEnd = "=" + std::string(value) + "\r\n";
    Check(entry.size() >= expectedEnd.size() &&
              entry.substr(entry.size() - expectedEnd.size()) == expectedEnd &&
              SameByCaseRule(entry.substr(0, entry.size() - expectedEnd.size()), Trim(key)),
          "the entry line is not key=value");
    if (added.size() == 2) {
        Check(removed.empty(), "a section was added where the key was replaced");
        Check(added.front() == "[" + std::string(Trim(section)) + "]\r\n",
              "the section header is not [section]");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view section = TakeLine(input);
    const std::string_view key = TakeLine(input);
    const std::string_view value = TakeLine(input);
    const std::string_view file = input;

    const std::string read = ProfileRead(file, section, key, "default  ");
    Check(read.size() <= file.size() || read == "default", "read invented bytes");

    const std::string written = ProfileWrite(file, section, key, value);
    Check(ProfileHolds(file, section, key, value) == (written == file),
          "ProfileHolds does not tell whether the write changes the file");
    if (!Writable(section, key, value)) {
        return 0;
    }
    CheckOnlyEntryChanged(file, written, section, key, value);
    Check(ProfileRead(written, section, key, "\x01missing") == ValueAsRead(value),
          "reading back does not give the value written");
    Check(ProfileWrite(written, section, key, value) == written,
          "writing the same entry twice changed the file again");
    return 0;
}
