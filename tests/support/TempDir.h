// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "ShortString.h"

// A throwaway directory for one test, removed with everything in it at the end (read-only
// entries included).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The host path, without a trailing slash.
    const std::string& Host() const { return host_; }
    // The same directory as a DOS name, with its trailing backslash.
    ShortString Dos() const;
    // Host path of an entry inside it.
    std::string Path(const std::string& relative) const { return host_ + "/" + relative; }

private:
    std::string host_;
};

// Small file helpers for tests.
void WriteFile(const std::string& hostPath, const std::string& bytes);
std::string ReadFile(const std::string& hostPath);
bool IsDirectory(const std::string& hostPath);
bool IsRegularFile(const std::string& hostPath);

// A text file's bytes, exactly size of them: lines of 78 letters with CR LF breaks, the last line
// cut short, and never cut inside a break (the last byte is a letter), so that the editor shows
// the same number of characters. The fill of the files near the editor's size limit.
std::string TextOfSize(std::size_t size, char letter = 'x');
