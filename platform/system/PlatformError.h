// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

// An error raised inside the platform. Its message is Windows-1251 text, as the old component
// library's exceptions carried it; the error box around handlers shows it followed by ".".
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(std::string cp1251Message)
        : std::runtime_error(std::move(cp1251Message)) {}
};

// Replaces the first "%s" of a format with a text, as the old resource messages were formatted.
std::string FormatMessage1(std::string_view format, std::string_view arg);
