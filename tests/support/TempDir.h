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
