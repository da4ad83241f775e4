// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The program keeps its settings, data directories, pictures and sounds in its program directory,
// which in the portable layout is the executable's own. An installed executable lies read-only in
// <prefix>/lib/lorvane/, so the installed command lays out a per-user program directory and names
// it in this variable; the program then works there as if its executable lay in it.
inline constexpr const char* ProgramDirectoryVariable = "LORVANE_PROGRAM_DIR";

// The program directory that the environment assigns: an absolute host path (UTF-8) with every
// symlink resolved, or empty when none is assigned. The variable is read once, before main, and
// taken out of the environment, so that the suite's programs started from the menu do not inherit
// it. Raises PlatformError, with the name shown, when the variable is set but names no directory.
std::string AssignedProgramDirectory();

// The rule above for one value of the variable (nullptr when it is not set).
std::string ProgramDirectoryFrom(const char* value);
