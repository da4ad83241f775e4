// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ApplicationTitle.h"

namespace {
// Holds one title, constructed at first use, so a reference from ApplicationTitle shows every
// later SetApplicationTitle.
ShortString& Title() {
    static ShortString title;
    return title;
}
} // namespace

void SetApplicationTitle(const ShortString& title) {
    Title() = title;
}

const ShortString& ApplicationTitle() {
    return Title();
}
