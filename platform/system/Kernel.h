// Lorvane — the suite's main menu.
#pragma once

#include <cstdint>
#include <string>

// The KERNEL services the program calls.

// Show states of WinExec.
constexpr std::uint16_t SW_SHOWNORMAL = 1;
constexpr std::uint16_t SW_SHOWMAXIMIZED = 3;

// Starts the program named by a DOS command line (zero-terminated Windows-1251). Returns 33 on
// success, or one of the old failure codes: 2 file not found, 3 path not found, 5 access denied
// (also: a directory, or a native program without its run bit), 8 out of memory, 11 not a program
// (also: a Windows program with no wine on PATH).
//
// The whole line is the program when it names a file; otherwise the first blank after the
// longest leading part that names an existing directory separates the program from its
// arguments, which are split at blanks. A blank inside a directory name therefore never ends the
// program's name. A name without an extension that names nothing gets ".EXE", as the old service
// assumed. A file beginning with "MZ" runs as "wine start [/max|/min] /unix <path> <arguments>"
// (show states 3, and 2, 6, 7); one beginning with "#!" or an ELF header runs directly and the
// show state is dropped, since X11 has no portable way to ask a foreign program for a maximised
// window. The started program is detached: never waited for, collected when it ends so that no
// zombie is left, in a process group of its own with default signal handling, handed no
// descriptor of ours but standard output and error, and /dev/null as its standard input. A failed
// exec is reported by its code, synchronously.
std::uint16_t WinExec(const char* cmdLine, std::uint16_t cmdShow);

// The full name of the running module as a DOS name (Windows-1251), symlinks resolved. Raises
// PlatformError with a clear message when the executable's path cannot be spelled as a DOS name
// or is longer than 255 characters.
std::string GetModuleFileName();

// The message of the refusal above for a path that is too long, also for callers whose own limit
// is shorter (Windows-1251).
std::string TooLongMessage();

// The host path of the running executable, symlinks resolved (UTF-8).
std::string ModuleHostPath();

// The previous-instance test: false when this is the only running instance of this executable
// for this user. The first call takes a lock that is held until the process ends, so a crash
// leaves nothing stale.
bool PreviousInstanceRunning();
