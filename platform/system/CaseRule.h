// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

// The one upper-case rule of the system on Windows-1251 codes: a-z, а-я and ё. The platform's
// name matching (file names, settings sections and keys) uses the same rule as the program.
unsigned char UpCase1251(unsigned char c);
