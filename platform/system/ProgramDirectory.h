// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The program keeps its settings, data directories, pictures and sounds in its program directory,
// which in the portable layout is the executable's own. An installed executable lies read-only in
// <prefix>/lib/lorvane/, so the installed command starts it with PerUserVariable set, and the
// program then lays out and works in a per-user program directory as if its executable lay there.
// A program directory can also be named by hand in ProgramDirectoryVariable.
inline constexpr const char* ProgramDirectoryVariable = "LORVANE_PROGRAM_DIR";
inline constexpr const char* PerUserVariable = "LORVANE_PER_USER";

// The program directory that the environment assigns: an absolute host path (UTF-8) with every
// symlink resolved, or empty when none is assigned. The variables are read once, before main, and
// taken out of the environment, so that the suite's programs started from the menu do not inherit
// them; the directory is found, and the per-user one made, at the first call. Raises
// PlatformError, with the name shown, when the directory is unusable (see below).
std::string AssignedProgramDirectory();

// The rule for a directory named by hand (nullptr when the variable is not set): an absolute
// path to a directory that the running user owns and that nobody else may write, in a directory
// that nobody else may rename it in, whose path Windows-1251 can spell.
std::string ProgramDirectoryFrom(const char* value);

// The per-user program directory, ${XDG_DATA_HOME:-$HOME/.local/share}/lorvane (XDG_DATA_HOME
// counts only as an absolute path): made, mode 0700 as every parent it makes, under the same rule
// as above, checked before anything is written, and brought up to date with the shipped pictures
// and sounds of the directory `shipped`. Its ".shipped" file records, a "checksum name" line per
// file, what was shipped when it was last brought up to date: a newer installed version replaces
// every shipped file that the user has left as it was shipped, and removes one it no longer
// ships; a file the user changed, replaced or removed stays as the user left it, and so do the
// user's own files. The executable (`program`, a file name) is never copied.
std::string PerUserProgramDirectory(const char* dataHome, const char* home,
                                    const std::string& shipped, const std::string& program);
