// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ProgramFiles.h"

#include <algorithm>

#include "Settings.h"

// Keeps a running maximum of name lengths, without the directory, so a new row in
// LaunchCommands.def is counted by itself.
std::size_t LongestFileName() {
    // Day pictures need no loop: each name is 1 + 2 + 4 = 7 bytes.
    std::size_t longest = std::max(std::string_view(SettingsFileName).size(), DayPictureNameLength);
    // A new cue counts only once it is listed in SoundCues.
    for (const std::string_view cue : SoundCues) {
        longest = std::max(longest, cue.size());
    }
    for (const LaunchCommand& command : LaunchCommands) {
        longest = std::max(longest, command.ProgramFile.size());
    }
    return longest;
}
