// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "ShortString.h"

// The program's own texts in Windows-1251. The sources are UTF-8; each text is converted once,
// here, on first use.
namespace Texts {
const ShortString& ApplicationTitle(); // "Lorvane (главное меню)"
const ShortString& LaunchError();      // "ОШИБКА ЗАПУСКА : "
const ShortString& LaunchErrorCode();  // "  (КодОшибки="
const ShortString& BirthdayReminder();
const ShortString& CopyrightNotice();
} // namespace Texts
