// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Settings.h"

#include <memory>
#include <string>
#include <string_view>

#include "IniFile.h"
#include "SharedState.h"
#include "TextRoutines.h"

namespace {
constexpr const char* PlayerSection = "DIR";
constexpr const char* PlayerKey = "FullNameMPlayer";
constexpr const char* DefaultPlayerName = "MPlayer.exe";

// The player's name as read from a value longer than a string holds, and the value whole. The
// suite's other programs read the same file and may take the value whole: writing back the cut
// form would destroy it, so the whole value is written back, free of blanks at its ends.
ShortString playerNameOfLongValue;
std::string playerValueWhole;
} // namespace

void LoadSettings() {
    DataDir = ExeDir;
    PlayerName = DefaultPlayerName;
    {
        // The settings object lives for this one read and goes on every path out of the block.
        const auto iniFile = std::make_unique<TIniFile>(ExeDir + SettingsFileName);
        PlayerName =
            iniFile->ReadString(PlayerSection, PlayerKey, DefaultPlayerName, &playerValueWhole);
    }
    // Whether the directory begins with a letter does not matter here: DataDir is the program
    // directory however it is spelled.
    static_cast<void>(NormalizeDir(DataDir));
    if (DataDir.IsEmpty()) {
        DataDir = ExeDir;
    }
    CutBlanks(PlayerName);
    if (PlayerName.IsEmpty()) {
        PlayerName = DefaultPlayerName;
    }
    playerNameOfLongValue = PlayerName;
}

void SaveSettings() {
    static_cast<void>(NormalizeDir(DataDir));
    // The write error passes on to the caller; the object goes first, whatever happens.
    const auto iniFile = std::make_unique<TIniFile>(ExeDir + SettingsFileName);
    // The profile service reads a value without the blanks at its ends, so the whole value is
    // already the cleaned one; only the program takes no more than its first 255 characters.
    if (!playerValueWhole.empty() && PlayerName == playerNameOfLongValue) {
        iniFile->WriteLongString(PlayerSection, PlayerKey, playerValueWhole);
        return;
    }
    iniFile->WriteString(PlayerSection, PlayerKey, PlayerName);
}
