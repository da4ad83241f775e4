// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "PlatformError.h"

std::string FormatMessage1(std::string_view format, std::string_view arg) {
    std::string out(format);
    const auto at = out.find("%s");
    if (at != std::string::npos) {
        out.replace(at, 2, arg);
    }
    return out;
}
