// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "IniFile.h"

#include "PlatformError.h"
#include "Profile.h"

ShortString TIniFile::ReadString(const ShortString& section, const ShortString& key,
                                 const ShortString& defaultValue) const {
    // One byte beyond the longest string for the terminator: a longer value comes back cut to
    // its first 255 characters.
    char buffer[ShortString::MaxLength + 1];
    const int length = GetPrivateProfileString(section.Str().c_str(), key.Str().c_str(),
                                               defaultValue.Str().c_str(), buffer, sizeof buffer,
                                               fileName_.Str().c_str());
    return ShortString(std::string_view(buffer, static_cast<std::size_t>(length)));
}

void TIniFile::WriteString(const ShortString& section, const ShortString& key,
                           const ShortString& value) const {
    if (WritePrivateProfileString(section.Str().c_str(), key.Str().c_str(), value.Str().c_str(),
                                  fileName_.Str().c_str()) == 0) {
        throw PlatformError(FormatMessage1("Unable to write to %s", fileName_.View()));
    }
}
