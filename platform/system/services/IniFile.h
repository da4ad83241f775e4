// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "ShortString.h"

// The component library's settings-file object: it holds only the file name, and every read
// or write goes straight to the profile service, so no file stays open between calls.
class TIniFile {
public:
    explicit TIniFile(const ShortString& fileName) : fileName_(fileName) {}

    // The key's value; the default when the file, the section or the key is missing; at most 255
    // characters. A longer value comes back as its first 255, and whole, if given, receives it
    // whole (it is emptied for a value that fits).
    ShortString ReadString(const ShortString& section, const ShortString& key,
                           const ShortString& defaultValue, std::string* whole = nullptr) const;

    // Raises PlatformError "Unable to write to %s" with the file's name when the write fails.
    void WriteString(const ShortString& section, const ShortString& key,
                     const ShortString& value) const;
    // The same for a value longer than a string holds, as ReadString gave it whole.
    void WriteLongString(const ShortString& section, const ShortString& key,
                         std::string_view value) const;

    const ShortString& FileName() const { return fileName_; }

private:
    ShortString fileName_;
};
