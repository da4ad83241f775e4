// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "DosCommandLine.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "DosNames.h"
#include "Encoding.h"
#include "FileStatus.h"
#include "ModuleName.h"

namespace {

// The length of the longest leading part of the line, up to and including a separator, that
// names an existing directory. A blank inside it belongs to a directory name and cannot separate
// the program from its arguments.
std::size_t ExistingDirectoryPrefix(std::string_view line) {
    std::size_t longest = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!IsDosSeparator(line[i])) {
            continue;
        }
        const auto host = DosToHostPath(line.substr(0, i + 1));
        if (!host || !IsHostDirectory(*host)) {
            break;
        }
        longest = i + 1;
    }
    return longest;
}

// Whether a blank lies inside a directory name: the next separator after it continues the
// component that holds the blank, unless the text in between ends in a word that begins a path of
// its own, a drive ("prog C:\FILE") or a forward slash right after a blank ("prog /x", and host
// paths). This holds also when the directory is gone, so that "...\My Programs\Sieve.exe" never
// starts a "My" planted beside a removed "My Programs".
bool InsideDirectoryName(std::string_view line, std::size_t blank) {
    const auto separator = line.find_first_of("\\/", blank + 1);
    if (separator == std::string_view::npos) {
        return false;
    }
    const std::string_view between = line.substr(blank + 1, separator - blank - 1);
    const auto lastBlank = between.rfind(' ');
    const std::string_view word =
        lastBlank == std::string_view::npos ? between : between.substr(lastBlank + 1);
    if (word.empty()) {
        return line[separator] == '\\';
    }
    const auto letter = static_cast<unsigned char>(word[0]);
    const bool drive = word.size() == 2 && word[1] == ':' &&
                       ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
    return !drive;
}

} // namespace

// The first blank that can end the program's name: none inside an existing directory's name,
// none inside any other directory name.
std::size_t ProgramNameEnd(std::string_view line) {
    auto blank = line.find(' ', ExistingDirectoryPrefix(line));
    while (blank != std::string_view::npos && InsideDirectoryName(line, blank)) {
        blank = line.find(' ', blank + 1);
    }
    return blank;
}

std::vector<std::string> SplitAtBlanks(std::string_view tail) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < tail.size()) {
        if (tail[i] == ' ') {
            ++i;
            continue;
        }
        const auto end = std::min(tail.find(' ', i), tail.size());
        words.push_back(Cp1251ToUtf8(tail.substr(i, end - i)));
        i = end;
    }
    return words;
}
