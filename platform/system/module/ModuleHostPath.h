// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The host path of the running executable, symlinks resolved (UTF-8), found once at the first
// call. Started through the dynamic loader ("ld-linux-x86-64.so.2 ./lorvane") it is still the
// program's own file, never the loader's; empty when that cannot be told.
std::string ModuleHostPath();

// The directory that holds the running executable (ParentOf its path); empty when the executable
// cannot be told, which names no directory at all rather than the current one.
std::string ModuleHostDirectory();
