// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one upper-case rule of the system on Windows-1251 codes: a-z, а-я and ё. The platform's
// name matching (file names, settings sections and keys) uses the same rule as the program.
unsigned char UpCase1251(unsigned char c);

// Whether two Windows-1251 names are the same by the upper-case rule.
bool SameByCaseRule(std::string_view a, std::string_view b);

// The host entry of a directory (hostDir, UTF-8) whose name is the Windows-1251 name by the
// upper-case rule; empty when none is. Directory order is arbitrary, so among several matches
// the lowest host name wins: the same DOS name then always reaches the same entry. Entries whose
// names Windows-1251 cannot spell can never be named by the program and so never match.
std::optional<std::string> FindByCaseRule(const std::string& hostDir, std::string_view name);
