// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Windows-1251 <-> UTF-8, the only place where the system's bytes meet Unicode. Both directions
// go through glibc's iconv, so that the layers without Qt convert exactly as the screen does.

// Every Windows-1251 byte but 0x98 has a Unicode character; 0x98 (unassigned) becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view cp1251);

// Empty when the text holds a character that Windows-1251 cannot store, or is not valid UTF-8.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8);

// For the program's own literals, which are known to be spellable: converts a UTF-8 source text.
// A literal that cannot be converted is a programming error and aborts.
std::string Cp1251Literal(std::string_view utf8);
