// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The initialization-file profile service, on the file's own bytes (Windows-1251). Section and
// key names are matched by the system's upper-case rule; a write changes nothing in the file but
// the one line (or section) it writes. fileName is a DOS name.

// Copies the value (or the default) into buffer, cut at a NUL and at size - 1 bytes and
// zero-terminated; returns the number of bytes copied, without the terminator. A file that is
// missing or cannot be read gives the default. Listing sections or keys (a null section or key)
// is not offered: such a call gets the default.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName);

// Sets key=value in section, creating the file, the section and the key as needed. Nonzero on
// success, 0 when the file or its directory cannot be written, or the file exists but cannot be
// read (the file is then unchanged). Deleting (a null key or value) is not offered and gives 0.
// A write that would make a file that the settings editor opens too large for it is left
// undone, and gives nonzero: the file holds a text that the user can still edit.
int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* fileName);

// Between DeferProfileSyncs and SyncProfileWrites, a write by WritePrivateProfileString is whole
// and in its place when it returns, but the sync of the directory that makes its rename survive a
// power cut waits for SyncProfileWrites: a power cut before it leaves the old file whole. For the
// entry that start-up writes from the file's own content, which the next start writes again, so
// that no start waits for that sync before its window shows. SyncProfileWrites syncs them all and
// ends the wait; the writes after it sync before they return.
void DeferProfileSyncs();
void SyncProfileWrites();

// The same service on bytes in memory, for the file functions above, the tests and fuzzing.
std::string ProfileRead(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view defaultValue);
std::string ProfileWrite(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view value);
// Whether ProfileWrite would give the file back as it is: the key's line already reads key=value
// as a write spells it.
bool ProfileHolds(std::string_view file, std::string_view section, std::string_view key,
                  std::string_view value);
