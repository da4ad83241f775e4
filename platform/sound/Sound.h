// Lorvane — the suite's main menu.
#pragma once

#include <cstdint>

// The USER and MMSYSTEM sound services, on SDL2's audio subsystem. SDL's audio starts on the first
// call of any of them; one output device is then kept open until the program ends.

constexpr std::uint16_t MB_ICONHAND = 16;

// The number of wave output devices: 0 when SDL's audio cannot start, lists no device, or its
// default device cannot be opened.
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
