// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "FileStatus.h"

#include <ctime>

namespace {
constexpr time_t SettledAfterSeconds = 2;
} // namespace

std::optional<struct stat> StatusByName(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return st;
}

bool IsHostDirectory(const std::string& path) {
    const auto st = StatusByName(path);
    return st && S_ISDIR(st->st_mode);
}

bool SameFileStatus(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool StatusSettled(const struct stat& st) {
    const time_t now = time(nullptr);
    return st.st_mtim.tv_sec + SettledAfterSeconds < now &&
           st.st_ctim.tv_sec + SettledAfterSeconds < now;
}
