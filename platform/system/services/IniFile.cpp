// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "IniFile.h"

#include <algorithm>

#include "PlatformError.h"
#include "Profile.h"
#include "WholeFile.h"

ShortString TIniFile::ReadString(const ShortString& section, const ShortString& key,
                                 const ShortString& defaultValue, std::string* whole) const {
    // Room for one byte beyond the longest string, and the terminator: a value that fills it is
    // longer than a string can hold and is cut to its first 255 characters.
    char buffer[ShortString::MaxLength + 2];
    const int length = GetPrivateProfileString(section.Str().c_str(), key.Str().c_str(),
                                               defaultValue.Str().c_str(), buffer, sizeof buffer,
                                               fileName_.Str().c_str());
    const int kept = std::min(length, ShortString::MaxLength);
    if (whole != nullptr) {
        whole->clear();
        // As callers of the profile service do: a buffer that the value fills is too small.
        for (std::size_t size = sizeof buffer * 2; length > kept; size *= 2) {
            whole->resize(size);
            const int got = GetPrivateProfileString(
                section.Str().c_str(), key.Str().c_str(), defaultValue.Str().c_str(), whole->data(),
                static_cast<int>(size), fileName_.Str().c_str());
            if (static_cast<std::size_t>(got) < size - 1 || size > MaxWholeFileBytes) {
                whole->resize(static_cast<std::size_t>(got));
                break;
            }
        }
    }
    return ShortString(std::string_view(buffer, static_cast<std::size_t>(kept)));
}

void TIniFile::WriteString(const ShortString& section, const ShortString& key,
                           const ShortString& value) const {
    WriteLongString(section, key, value.View());
}

void TIniFile::WriteLongString(const ShortString& section, const ShortString& key,
                               std::string_view value) const {
    if (WritePrivateProfileString(section.Str().c_str(), key.Str().c_str(),
                                  std::string(value).c_str(), fileName_.Str().c_str()) == 0) {
        throw PlatformError(FormatMessage1("Unable to write to %s", fileName_.View()));
    }
}
