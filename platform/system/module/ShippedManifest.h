// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>
#include <string_view>

// The ".shipped" file of a per-user program directory: a "checksum name" line per shipped file,
// saying what the directory held of it when it was last brought up to date. The refresh removes
// a file that a line names when the file still has the line's checksum and is no longer shipped,
// so a line counts only when its name is one that the package ships: a line naming the user's
// settings file, or anything outside the directory, is no line of ours.

// Whether the package ships a file of this name: a day picture or a sound cue (*.BMP and *.wav,
// as the installation lays them out), a plain name of letters, digits, ".", "_" and "-" that
// is not hidden.
bool ShippedName(std::string_view name);

// The checksum of POSIX cksum and the size, "CRC-SIZE", as the ".shipped" files of earlier
// versions recorded them (their installed command ran cksum): no library of the system computes
// this CRC, and the format must stay, so that an upgrade still tells the user's files apart.
std::string ShippedChecksum(std::string_view bytes);

// The lines of a ".shipped" file by name. A line counts when its checksum has the form above and
// its name is a shipped name, or the executable's (`program`), which earlier versions copied;
// of two lines for one name the first counts.
std::map<std::string, std::string> ParseShippedManifest(std::string_view text,
                                                        std::string_view program);

// The file's bytes for these lines, in the order of their names.
std::string FormatShippedManifest(const std::map<std::string, std::string>& sums);
