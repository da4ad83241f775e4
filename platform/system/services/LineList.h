// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "ShortString.h"

// A memo's line list loaded from and saved to a file, with the old limits and messages. Texts
// are the file's own bytes (Windows-1251).

// Reads the file whole and returns its text with every line ended by CR LF (lines ended by
// CR LF, LF or CR). Raises PlatformError "Text greater than 32K" for a larger file and "Cannot
// open file %s" when it cannot be read.
std::string LoadLineListFile(const ShortString& dosName);

// Writes the text unchanged in place of the file, atomically. Raises PlatformError "Text greater
// than 32K" for a text larger than a file that loads, "Cannot create file %s" when the file or its
// directory may not be written, and "Stream write error" when the text could not be written whole
// (a full disk); the old file is then unchanged.
void SaveLineListFile(const ShortString& dosName, std::string_view text);
