// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

// An error raised inside the platform. Its message is Windows-1251 text, as the old component
// library's exceptions carried it; the error box around handlers shows it followed by ".".
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& cp1251Message) : std::runtime_error(cp1251Message) {}
    // A message that ends in a host name which Windows-1251 cannot spell: the name is kept as the
    // host spells it (UTF-8) and shown after the message.
    PlatformError(const std::string& cp1251Message, std::string utf8Name)
        : std::runtime_error(cp1251Message), name_(std::move(utf8Name)) {}

    const std::string& Utf8Name() const { return name_; }
    // The whole message as UTF-8, the name included.
    std::string Utf8Text() const;

private:
    std::string name_;
};

// The error of a message that ends in a host name (UTF-8): the name in the message when
// Windows-1251 spells it, else after it as the host spells it.
PlatformError NamedError(std::string cp1251Message, const std::string& hostName);

// Replaces the first "%s" of a format with a text, as the old resource messages were formatted.
std::string FormatMessage1(std::string_view format, std::string_view arg);
