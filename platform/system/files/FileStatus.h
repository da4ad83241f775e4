// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

// What a file or directory read once may be kept by: its status. Two statuses are the same file
// unchanged when device, inode, size and the modification and change times agree to the
// nanosecond. A change within one tick of a file system's clock may leave the times as they were,
// so only what had not changed for two seconds before it was read is kept (git's rule for its
// index): any later change then moves a time.
bool SameFileStatus(const struct stat& a, const struct stat& b);
bool StatusSettled(const struct stat& st);

// What a name leads to now, links followed, for a choice made by name that opens nothing (which
// Wine to start, which of the old error codes a missing program gives): its status, or nothing
// with errno set.
std::optional<struct stat> StatusByName(const std::string& path);

// Whether the name leads, links followed, to a directory now.
bool IsHostDirectory(const std::string& path);
