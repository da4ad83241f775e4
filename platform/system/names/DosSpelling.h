// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

// Turns an absolute host path (UTF-8) into a DOS name: "/" becomes "Z:\", repeated slashes count
// as one, and a trailing "/" gives a trailing backslash. Empty when the path is not absolute,
// holds a NUL byte, or a component holds a character that Windows-1251 cannot spell, a backslash,
// or is not valid UTF-8. The result is not cut at 255 characters; callers that keep it in a
// ShortString check its length.
std::optional<std::string> HostToDosPath(std::string_view hostPath);

// Hands each component of a host path to visit, in order; repeated slashes mean one to the host.
// False as soon as visit refuses one.
template <typename Visit> inline bool ForEachHostComponent(std::string_view path, Visit visit) {
    while (!path.empty()) {
        const auto start = path.find_first_not_of('/');
        if (start == std::string_view::npos) {
            break;
        }
        path.remove_prefix(start);
        const auto length = std::min(path.find('/'), path.size());
        if (!visit(path.substr(0, length))) {
            return false;
        }
        path.remove_prefix(length);
    }
    return true;
}
