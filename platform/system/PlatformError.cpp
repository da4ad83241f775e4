// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "PlatformError.h"

#include "Encoding.h"

// Keeps error messages in Windows-1251 and joins a host name to them, or carries it separately as
// UTF-8.
std::string FormatMessage1(std::string_view format, std::string_view arg) {
    std::string out(format);
    const auto at = out.find("%s");
    if (at != std::string::npos) {
        // A "%s" inside arg stays as text, since the search is not repeated.
        out.replace(at, 2, arg);
    }
    return out;
}

std::string PlatformError::Utf8Text() const {
    // Only the message is converted, because name_ is already UTF-8 or empty.
    return Cp1251ToUtf8(what()) + name_;
}

PlatformError NamedError(std::string cp1251Message, const std::string& hostName) {
    if (const auto spelled = Utf8ToCp1251(hostName)) {
        return PlatformError(std::move(cp1251Message) + *spelled);
    }
    return PlatformError(cp1251Message, hostName);
}
