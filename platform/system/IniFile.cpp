// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "IniFile.h"

#include <algorithm>

#include "PlatformError.h"
#include "Profile.h"

ShortString TIniFile::ReadString(const ShortString& section, const ShortString& key,
                                 const ShortString& defaultValue, bool* cut) const {
    // Room for one byte beyond the longest string, and the terminator: a value that fills it is
    // longer than a string can hold and is cut to its first 255 characters.
    char buffer[ShortString::MaxLength + 2];
    const int length = GetPrivateProfileString(section.Str().c_str(), key.Str().c_str(),
                                               defaultValue.Str().c_str(), buffer, sizeof buffer,
                                               fileName_.Str().c_str());
    const int kept = std::min(length, ShortString::MaxLength);
    if (cut != nullptr) {
        *cut = length > kept;
    }
    return ShortString(std::string_view(buffer, static_cast<std::size_t>(kept)));
}

void TIniFile::WriteString(const ShortString& section, const ShortString& key,
                           const ShortString& value) const {
    if (WritePrivateProfileString(section.Str().c_str(), key.Str().c_str(), value.Str().c_str(),
                                  fileName_.Str().c_str()) == 0) {
        throw PlatformError(FormatMessage1("Unable to write to %s", fileName_.View()));
    }
}
