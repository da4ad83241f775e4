// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// A host path split at its last separator, as the kernel reads it: what comes before is the
// directory that holds the last entry, what comes after is that entry's name there.

// The directory that holds the path's last entry: "." for a name without a separator, which the
// kernel finds in the current directory, and "/" for an entry of the root directory, the root
// itself included. A separator at the end leaves an empty last entry, so "a/b/" is in "a/b".
std::string ParentOf(std::string_view path);

// The last entry's name: what follows the last separator, or the whole path without one.
std::string EntryNameOf(std::string_view path);
