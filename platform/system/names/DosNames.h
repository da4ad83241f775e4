// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The program works in DOS names: Windows-1251 bytes, the backslash as the only separator, a
// drive letter with its colon. The host's root "/" is drive Z:, the convention of Unix hosts of
// Windows programs, so /home/ann/lorvane/ is Z:\home\ann\lorvane\.

// Turns a full DOS name into a host path (UTF-8). Z: (either case) becomes "/", and the
// backslash (or the forward slash, which DOS also took) becomes "/"; a trailing separator stays a
// trailing "/". The leading components that match the program directory's (programDirectory, a host
// path) by the system's upper-case rule take exactly its host entries, whatever else the host holds
// and whether or not the directory still exists: the program's names (ExeDir, the upper-cased
// DataDir and every file name built on them) always reach the program directory. Each later
// component takes the host entry of exactly that name, else the entry that matches it by the
// system's upper-case rule on the Windows-1251 forms (the lowest host name when several do; host
// names that Windows-1251 cannot spell never match), else the component as written (for creation).
// Empty components and "." stay as they are; ".." is kept for the host to resolve. Empty when the
// name has no drive Z:, is relative (also "Z:NAME"), or holds a NUL byte or the code 0x98, which
// has no character and so no faithful host name.
std::optional<std::string> DosToHostPath(std::string_view dosName,
                                         std::string_view programDirectory);

// DOS itself took the forward slash as a separator in its file calls, so a name written with one
// reaches the same place here.
inline bool IsDosSeparator(char c) {
    return c == '\\' || c == '/';
}
