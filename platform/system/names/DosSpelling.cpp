// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "DosSpelling.h"

#include "Encoding.h"

std::optional<std::string> HostToDosPath(std::string_view hostPath) {
    if (hostPath.empty() || hostPath.front() != '/' ||
        hostPath.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string dos = "Z:";
    // A backslash inside a host name would split it in two for the program's path walks.
    const bool spelled = ForEachHostComponent(hostPath, [&dos](std::string_view host) {
        const auto name = Utf8ToCp1251(host);
        if (!name || name->find('\\') != std::string::npos) {
            return false;
        }
        dos += '\\';
        dos += *name;
        return true;
    });
    if (!spelled) {
        return std::nullopt;
    }
    if (hostPath.back() == '/') {
        dos += '\\';
    }
    return dos;
}
