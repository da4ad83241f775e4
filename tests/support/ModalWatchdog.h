// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

// A GUI test opens its modal windows and closes them itself, through a ModalScript or a timer of
// its own, within moments. One that nothing closes, such as a box that a fault in the code under
// test brought up where the test expected none, would hold the test in the window's own message
// loop until ctest ends the program at its limit, saying nothing of the window. The watchdog turns
// that into a failure: a window that stays the active modal window for LeftOpenMs fails the running
// test (GoogleTest's or Qt Test's) with the window's caption and text, and is closed; every modal
// window that opens later in the same test, which has failed already, is closed at once as well, so
// that the test runs to its end within seconds. A Qt Test function's later rows, once one row has
// failed so, wait two seconds for each window that is not closed.
//
// It starts with the application object of every program that links it: tests/CMakeLists.txt
// and tests/faults/CMakeLists.txt link it into each GUI test program.
namespace ModalWatchdog {

// Long enough that no window a test closes itself, however loaded the machine, comes near it.
constexpr int LeftOpenMs = 10000;

// How long a window may stay open, for the test of the watchdog itself; 0 restores LeftOpenMs.
void SetLimitForTesting(int ms);

} // namespace ModalWatchdog
