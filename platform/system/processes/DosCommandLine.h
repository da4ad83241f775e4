// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Where a DOS command line (Windows-1251) that is not a program's name as a whole splits into
// the program and its arguments. Nothing here starts or opens a program: it reads only which
// directories exist.

// The first blank of the line that can end the program's name, or npos for none. No blank inside
// a directory name ends it: one in the name of an existing directory at the head of the line, nor
// one whose next separator continues the blank's component, unless the text in between ends in a
// drive ("prog C:\FILE") or the separator is a forward slash right after a blank ("prog /x", and
// host paths). So "...\My Programs\Sieve.exe" never ends at "My", also when that directory is
// gone, and a relative argument with a backslash ("edit sub\a.txt") reads as a directory name.
std::size_t ProgramNameEnd(std::string_view line);

// The arguments behind the program's name: the words between blanks, each turned into UTF-8.
std::vector<std::string> SplitAtBlanks(std::string_view tail);
