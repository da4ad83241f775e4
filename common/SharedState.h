// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "ShortString.h"

// The program-wide state. Everything starts zeroed; start-up sets ExeDir, the settings code
// DataDir and PlayerName, and the main window's creation the date of start-up. The window
// references live with their window classes.

extern ShortString ExeDir;     // the program directory, always ending with a backslash
extern ShortString DataDir;    // root of the data directories, ExeDir in normal form
extern ShortString PlayerName; // the media player program, never empty after LoadSettings

extern std::uint16_t CurYear;
extern std::uint16_t CurMonth;     // 1..12
extern std::uint16_t CurDay;       // 1..31
extern std::uint16_t CurDayOfWeek; // 0 = Sunday .. 6 = Saturday
