// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "ShortString.h"

// The application object's title (Windows-1251), kept apart from the object: the platform error
// box is captioned with it, and the object runs every handler inside the guard that shows that
// box, so the box reads the title here rather than from the object.

void SetApplicationTitle(const ShortString& title);
const ShortString& ApplicationTitle();
