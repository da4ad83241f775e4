// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

// The Wine that starts the suite's Windows programs, and what it can run.

// The first "wine" on PATH that is an executable regular file. Only absolute PATH entries count: a
// program started from a desktop menu must not depend on the launcher's current directory.
std::optional<std::string> FindWine();

// Whether the Wine whose command is wine can run 32-bit (and so 16-bit) Windows programs, told
// from its loader binaries without starting anything: either a 32-bit x86 ELF loader, the command
// itself (Wine's own install, where bin/wine is the 32-bit loader) or <prefix>/lib/wine/wine
// beside a wrapper script (Debian's: /usr/bin/wine runs /usr/lib/wine/wine, which wine32:i386
// installs), or a WoW64 build, whose 64-bit side runs 32-bit code (a library directory with
// x86_64-unix/ntdll.so, i386-windows/ntdll.dll and no i386-unix). Debian's wine64 alone has none
// of these and runs only 64-bit programs. The command's symbolic links are followed first, so that
// /usr/bin/wine → /etc/alternatives/wine → /usr/bin/wine-stable finds /usr/lib/wine/.
bool WineRunsThirtyTwoBit(const std::string& wine);
