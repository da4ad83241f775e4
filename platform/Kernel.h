// Lorvane — the suite's main menu.
#pragma once

#include <cstdint>
#include <string>

// The KERNEL services the program calls.

// Show states of WinExec.
constexpr std::uint16_t SW_SHOWNORMAL = 1;
constexpr std::uint16_t SW_SHOWMAXIMIZED = 3;

// Starts the program named by a DOS command line (zero-terminated Windows-1251). Returns 32 or
// more on success, or one of the old failure codes: 2 file not found, 3 path not found, 5 access
// denied, 8 out of memory, 11 not a program. The started program is detached: never waited for,
// never left a zombie, handed no descriptor of ours and /dev/null as its standard input.
std::uint16_t WinExec(const char* cmdLine, std::uint16_t cmdShow);

// The full name of the running module as a DOS name (Windows-1251), symlinks resolved. Raises
// PlatformError with a clear message when the executable's path cannot be spelled as a DOS name
// or is longer than 255 characters.
std::string GetModuleFileName();

// The host path of the running executable, symlinks resolved (UTF-8).
std::string ModuleHostPath();

// The previous-instance test: false when this is the only running instance of this executable
// for this user. The first call takes a lock that is held until the process ends, so a crash
// leaves nothing stale.
bool PreviousInstanceRunning();
