// Lorvane — the suite's main menu.
#pragma once

#include <cstdint>

// The USER and MMSYSTEM sound services, on SDL2's audio subsystem.

constexpr std::uint16_t MB_ICONHAND = 16;

// The number of wave output devices: 0 when SDL's audio cannot start or no device can be opened.
std::uint16_t waveOutGetNumDevs();

// Plays a WAV file (DOS name, zero-terminated Windows-1251). With flags 0 it is synchronous: it
// returns when the sound has ended. A file that exists but cannot be decoded plays the built-in
// default sound instead. Nonzero when something was played.
int sndPlaySound(const char* soundName, std::uint16_t flags);

// Plays the built-in alert for the type (16: the stop alert) and returns at once.
void MessageBeep(std::uint16_t type);
