// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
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
// The whole line is the program when it names a file; otherwise the first blank outside every
// directory name separates the program from its arguments, which are split at blanks. A blank is
// inside a directory name when it lies in the name of an existing directory at the head of the
// line, or when the next separator after it continues the blank's component (it does not when
// the text in between ends in a drive, "prog C:\FILE", or the separator is a forward slash
// right after a blank, "prog /x"). A blank inside a directory name therefore never ends the
// program's name, also when that directory is gone: "Z:\tmp\My Programs\Sieve.exe" fails with
// code 3 and never starts a "Z:\tmp\My". A relative argument with a backslash behind the
// first blank ("edit sub\a.txt") reads as a directory name too. A name without an extension that
// names nothing gets ".EXE", as the old service assumed. A file beginning with "MZ" runs as "wine
// start [/max|/min] /unix <path> <arguments>" (show states 3, and 2, 6, 7); one beginning with "#!"
// or an ELF header runs directly and the show state is dropped, since X11 has no portable way to
// ask a foreign program for a maximised window. The started program is detached: never waited for,
// collected when it ends so that no zombie is left, in a process group of its own with default
// signal handling, handed no descriptor of ours but standard output and error, and /dev/null as its
// standard input. A failed exec is reported by its code, synchronously.
std::uint16_t WinExec(const char* cmdLine, std::uint16_t cmdShow);

// The full name of the running module as a DOS name (Windows-1251): its file name in
// ProgramHostDirectory(). Raises PlatformError with a clear message when the path cannot be
// spelled as a DOS name, holds a colon (which DOS names cannot hold), or is longer than 255
// characters.
std::string GetModuleFileName();

// The rule above for one host path of the module (UTF-8): its DOS name, or PlatformError.
std::string DosModuleName(const std::string& host);

// The message of the refusal above for a path that is too long, also for callers whose own limit
// is shorter (Windows-1251).
std::string TooLongMessage();

// The host path of the running executable, symlinks resolved (UTF-8), found once at the first
// call. Started through the dynamic loader ("ld-linux-x86-64.so.2 ./lorvane") it is still the
// program's own file, never the loader's; empty when that cannot be told.
std::string ModuleHostPath();

// The program directory on the host (UTF-8, no trailing slash but for "/"): the one place that
// says where the program's files lie, for ExeDir, the DOS names that lead along it and the
// instance lock. It is the directory of ModuleHostPath(), so it does not change while the program
// runs, and it is canonical: the lock opens it without following any symbolic link. Empty when it
// cannot be told.
std::string ProgramHostDirectory();

// The previous-instance test: false when no other instance runs from ProgramHostDirectory(),
// whichever user started it and whatever its environment. The first call takes a lock that is
// held until the process ends, so a crash leaves nothing stale.
bool PreviousInstanceRunning();

// The test above for one program directory and the executable's host path: the locks it takes
// stay held until the process ends.
bool InstanceRunningIn(const std::string& directory, const std::string& executable);
