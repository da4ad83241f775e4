// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The DOS services the program calls, on DOS names (zero-terminated Windows-1251).

struct DosDate {
    std::uint16_t Year = 0;
    std::uint16_t Month = 0;     // 1..12
    std::uint16_t Day = 0;       // 1..31
    std::uint16_t DayOfWeek = 0; // 0 = Sunday .. 6 = Saturday
};

// Get Date (function 2Ah): the host's local date.
DosDate GetDate();

// Tests in process replace the clock with a fixed date; nullptr restores the host's.
void SetDateSourceForTesting(DosDate (*source)());

// Make Directory (function 39h): creates one directory, with the host's usual permissions (0777
// less the umask), in the directory that Resolve (FileDescriptors.h) reaches: a symbolic link on
// the way is followed only when it belongs to the running user or to root. Returns 0 on success
// or a DOS error code: 3 path not found (a missing parent, a name too long for the host, a name
// that names nothing on this host), 5 access denied (also when the name exists already, as a
// directory, a file or a link, when a link of another user's is on the way, and when the disk is
// full). Makes no missing parent.
int MakeDirectory(const char* dosName);

// Find First (function 4Eh) for an ordinary file: true when a file (not a directory) of that
// name exists, reached as Resolve reaches it: a file that only another user's link leads to does
// not count. Any name that cannot be tested gives false.
bool FileExists(const char* dosName);
