// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "FileDescriptors.h"
#include "PlatformError.h"

// The program keeps its settings, data directories, pictures and sounds in its program directory,
// which in the portable layout is the executable's own. An installed executable lies read-only in
// <prefix>/lib/lorvane/, so the installed command starts it with PerUserVariable set, and the
// program then lays out and works in a per-user program directory as if its executable lay there.
// A program directory can also be named by hand in ProgramDirectoryVariable.
inline constexpr const char* ProgramDirectoryVariable = "LORVANE_PROGRAM_DIR";
inline constexpr const char* PerUserVariable = "LORVANE_PER_USER";

// A program directory as it was found: its canonical host path (UTF-8) and an O_PATH descriptor
// of the very directory that was checked, which the instance lock and the per-user copy go on
// using; the path is what the program's DOS names lead along.
struct HeldDirectory {
    std::string Path;
    UniqueFd Fd;
};

// The program directory, found and opened at the first call and held for the life of the
// process: the one that the environment assigns, else the executable's own; no path and no
// descriptor when the executable's own cannot be told. The variables are read once, before main,
// and taken out of the environment, so that the suite's programs started from the menu do not
// inherit them. Raises PlatformError, with the name shown, when the directory is unusable (see
// below) or cannot be opened without following a link, at every call.
const HeldDirectory& TheProgramDirectory();

// For the per-user program directory, at the first call: RefreshShippedFiles from the
// executable's directory. Nothing for any other layout.
std::optional<PlatformError> BringProgramDirectoryUpToDate();

// The rule for a directory named by hand (nothing when the variable is not set): an absolute
// path to a directory that the running user owns and that nobody else may write (a group that
// holds the user alone may), in a directory that nobody else may rename it in, whose path
// Windows-1251 can spell. A refusal names the rule broken, the directory that breaks it and what
// the user can do.
HeldDirectory ProgramDirectoryFrom(const char* value);

// The per-user program directory, ${XDG_DATA_HOME:-$HOME/.local/share}/lorvane (XDG_DATA_HOME
// counts only as an absolute path), under the same rule as above: the directories of the path
// that are missing are made, mode 0700, and only in a directory that the rule would keep, so a
// refused directory is refused before anything is made.
HeldDirectory PerUserProgramDirectory(const char* dataHome, const char* home);

// Brings the program directory behind dirFd up to date with the shipped pictures and sounds of
// the directory `shipped`. Its ".shipped" file (ShippedManifest.h) records what the directory
// holds as shipped: a newer installed version replaces every shipped file that the user has left
// as it was shipped, and removes one it no longer ships; a file the user changed, replaced or
// removed stays as the user left it, and so do the user's own files. The executable (`program`,
// a file name) is never copied. A copy that fails is not recorded, so the next start tries it
// again; the first that failed comes back, with its cause. Temporary files that a killed copy
// left are removed.
std::optional<PlatformError> RefreshShippedFiles(int dirFd, const std::string& shipped,
                                                 const std::string& program);
