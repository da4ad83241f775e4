// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "ShortString.h"

// Starts a program of the suite. With Report, a refused start plays the stop alert and then
// shows the error dialog with the command line and the system's code. True when it started.
bool RunProgram(bool Report, const ShortString& CommandLine, std::uint16_t ShowMode);

// Plays a wave file to its end. False, and nothing looked up or played, without a wave output
// device; false when the file does not exist.
bool PlaySoundFile(const ShortString& SoundFile);
