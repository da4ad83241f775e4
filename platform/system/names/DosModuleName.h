// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The DOS name of a host path of the module (UTF-8), Windows-1251. Raises PlatformError with a
// clear message that shows the path as the host spells it when the path cannot be spelled as a
// DOS name, holds a colon (which DOS names cannot hold), or is longer than 255 characters.
std::string DosModuleName(const std::string& host);

// The message of the refusal above for a path that is too long, also for callers whose own limit
// is shorter (Windows-1251).
std::string TooLongMessage();
