// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The full name of the running module as a DOS name (Windows-1251): its file name in
// ProgramHostDirectory(). Raises PlatformError with a clear message when the path cannot be
// spelled as a DOS name, holds a colon (which DOS names cannot hold), or is longer than 255
// characters (DosModuleName).
std::string GetModuleFileName();

// The program directory on the host (UTF-8, no trailing slash but for "/"): the one place that
// says where the program's files lie, for ExeDir and the DOS names that lead along it. It is the
// path of TheProgramDirectory() (ProgramDirectory.h), whose descriptor the instance lock takes,
// found once, so it does not change while the program runs; canonical when it was opened. Empty
// when it cannot be told.
std::string ProgramHostDirectory();

// DosToHostPath (DosNames.h) along ProgramHostDirectory(): the host path of a DOS name the
// program holds. The program directory is fixed while the program runs, so the same name keeps
// reaching the same place.
std::optional<std::string> DosToHostPath(std::string_view dosName);
