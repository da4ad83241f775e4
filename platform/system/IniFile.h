// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "ShortString.h"

// The component library's settings-file object: it holds only the file name, and every read
// or write goes straight to the profile service, so no file stays open between calls.
class TIniFile {
public:
    explicit TIniFile(const ShortString& fileName) : fileName_(fileName) {}

    // The key's value; the default when the file, the section or the key is missing; at most 255
    // characters. A longer value comes back as its first 255, and cut, if given, says so.
    ShortString ReadString(const ShortString& section, const ShortString& key,
                           const ShortString& defaultValue, bool* cut = nullptr) const;

    // Raises PlatformError "Unable to write to %s" with the file's name when the write fails.
    void WriteString(const ShortString& section, const ShortString& key,
                     const ShortString& value) const;

    const ShortString& FileName() const { return fileName_; }

private:
    ShortString fileName_;
};
