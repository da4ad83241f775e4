// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// The locale that a Windows program of the suite runs under, and how a program's path is shown
// in the lines written about it.

// The environment of the Windows program at the host path: the caller's, with the character type
// made Russian UTF-8 (code page 1251 under Wine) where that changes the code page and keeps the
// host's file names readable; where that locale is not installed and the path has non-ASCII
// letters, says on standard error that Wine may not find the program.
std::vector<std::string> WindowsEnvironment(const std::string& program);

// A host path as one line of text: each control character shows as "?".
std::string OnOneLine(std::string text);
