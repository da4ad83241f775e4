// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "WinExec.h"

// The files the program names in its directory, ExeDir: the suite's programs, the sound cues and
// the day pictures here, the settings file in Settings.h. Start-up refuses a program directory
// too long for the longest of them, so that no name is ever cut and none names another file.

struct LaunchCommand {
    std::string_view Item;        // the menu item of TForm1.ui
    std::string_view Handler;     // its handler in TForm1
    std::string_view ProgramFile; // started from the program directory
    std::uint16_t ShowState;      // asked of the started program's main window
};

// The rows of LaunchCommands.def, in its order.
inline constexpr LaunchCommand LaunchCommands[] = {
#define LAUNCH_COMMAND(Item, Handler, ProgramFile, ShowState)                                      \
    {#Item, #Handler, ProgramFile, ShowState},
#include "LaunchCommands.def"
#undef LAUNCH_COMMAND
};

// The sound cues of the main window.
inline constexpr std::string_view GreetingSound = "hello.wav";
inline constexpr std::string_view FarewellSound = "goodby.wav";
inline constexpr std::string_view AboutSound = "Yes1.wav";
inline constexpr std::string_view EditorSound = "Auto1.wav";
inline constexpr std::string_view CopyrightSound = "Im1.wav";
inline constexpr std::string_view SoundCues[] = {GreetingSound, FarewellSound, AboutSound,
                                                 EditorSound, CopyrightSound};

// The day picture of day D is DayPicturePrefix, D in two digits, DayPictureExtension: "S05.BMP".
inline constexpr std::string_view DayPicturePrefix = "S";
inline constexpr std::string_view DayPictureExtension = ".BMP";
inline constexpr std::size_t DayPictureNameLength =
    DayPicturePrefix.size() + 2 + DayPictureExtension.size();

// The longest of all the names above and the settings file's.
std::size_t LongestFileName();
