// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "SharedState.h"

// Gives the header's extern variables their one definition.
ShortString ExeDir;
ShortString DataDir;
ShortString PlayerName;

std::uint16_t CurYear = 0;
std::uint16_t CurMonth = 0;
std::uint16_t CurDay = 0;
// Zero is also Sunday, so it cannot show an unset date.
std::uint16_t CurDayOfWeek = 0;
