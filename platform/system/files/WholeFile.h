// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

// The largest file read whole: the settings file. Windows' own profile service of the time read
// at most 64 KB and the editor takes at most 32 KB, so no settings file of the suite's comes near
// 16 MiB, which still reads and rewrites a file of long lines in a few milliseconds, and keeps a
// planted file of gigabytes (a sparse one costs no disk) from taking the start's memory and time.
constexpr std::size_t MaxWholeFileBytes = std::size_t{16} * 1024 * 1024;

// The largest text file that the old memo loaded ("Text greater than 32K" above it): the line list
// refuses to load or save a larger one, the memo to grow past it, and the profile service to grow
// a settings file past it, so that the program never makes a file its own editor cannot open.
constexpr std::size_t MaxTextFileSize = 32758;

// Opens a regular file for reading: a descriptor, or -1 with errno set (EISDIR for a directory,
// EINVAL for anything else that is no regular file). Non-blocking, so that a pipe put in the
// file's place cannot hang the open; only a regular file has an end to read to.
int OpenRegularFile(const std::string& hostPath);

// Reads a whole file of at most maxBytes. False when it cannot be opened or read, or is larger
// (errno tells why: EFBIG for a file too large).
bool ReadWholeFile(const std::string& hostPath, std::string& bytes,
                   std::size_t maxBytes = MaxWholeFileBytes);
// The same through a descriptor open for reading, from its current offset.
bool ReadWholeFile(int fd, std::string& bytes, std::size_t maxBytes = MaxWholeFileBytes);
