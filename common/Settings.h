// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

// The settings file's name in the program directory; the editor opens the same file.
inline constexpr const char* SettingsFileName = "Lorvane.INI";

// The settings file ExeDir + SettingsFileName: the media player entry, read with its default and
// written straight back, and DataDir settled from ExeDir.
void LoadSettings();

// Lets the platform's "Unable to write to %s" error pass to the caller.
void SaveSettings();
