// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "CaseRule.h"

unsigned char UpCase1251(unsigned char c) {
    if ((c >= 97 && c <= 122) || c >= 224) {
        return static_cast<unsigned char>(c - 32);
    }
    if (c == 184) {
        return 168;
    }
    return c;
}
