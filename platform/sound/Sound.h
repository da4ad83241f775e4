// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The USER and MMSYSTEM sound services, on SDL2's audio subsystem. The devices are counted at the
// first call of any of them, without opening one; a cue opens the device, and a second after the
// last sound has ended the device is closed and SDL's audio stopped, so an idle program sleeps.

constexpr std::uint16_t MB_ICONHAND = 16;

// The number of wave output devices, counted once: 0 when SDL's audio cannot start or lists no
// device, and from the first failed attempt to open the default device on.
std::uint16_t waveOutGetNumDevs();

// Plays a WAV file (DOS name, zero-terminated Windows-1251) and returns when the sound has ended;
// sounds queued before it (an alert) play first. A name that cannot be loaded or decoded plays the
// built-in default sound instead, as the old service fell back to the default sound. Only the
// behaviour of flags 0 exists; other flags are ignored. A null name stops what is queued. Nonzero
// when something was played.
int sndPlaySound(const char* soundName, std::uint16_t flags);

// Queues the built-in alert for the type (16: the stop alert; any other: the default sound) and
// returns at once.
void MessageBeep(std::uint16_t type);

// How many times MessageBeep was called in this process, device or not; tests read it to see
// when the alert came.
unsigned MessageBeepCalls();
