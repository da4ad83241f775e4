// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// The KERNEL service that starts the suite's programs.

// Show states of WinExec.
constexpr std::uint16_t SW_SHOWNORMAL = 1;
constexpr std::uint16_t SW_SHOWMAXIMIZED = 3;

// Starts the program named by a DOS command line (zero-terminated Windows-1251). Returns 33 on
// success, or one of the old failure codes: 2 file not found, 3 path not found, 5 access denied
// (also: a directory, or a native program without its run bit), 8 out of memory, 11 not a program
// (also: an MZ file with no NE or PE header, such as a DOS program, a Windows file that Wine
// cannot load, see ReadExecutableHeader, and a Windows program that the host cannot run: no wine
// on PATH, or a 16- or 32-bit one and a Wine without its 32-bit loader, see WineRunsThirtyTwoBit;
// each of these says why in one line on standard error, and to the refusal listener).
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
// names nothing gets ".EXE", as the old service assumed. A Windows program (MZ, then an NE or PE
// header) runs as "wine start [/max|/min] /unix <path> <arguments>" (show states 3, and 2, 6, 7);
// one beginning with "#!" or an ELF header runs directly and the show state is dropped, since X11
// has no portable way to ask a foreign program for a maximised window. The started program is
// detached: never waited for, collected when it ends so that no zombie is left, in a process group
// of its own with default signal handling, handed no descriptor of ours but standard output and
// error, and /dev/null as its standard input, in the directory that holds it; a Windows program
// with a Russian UTF-8 character type where the user's would give it another code page than 1251.
// A failed exec is reported by its code, synchronously.
std::uint16_t WinExec(const char* cmdLine, std::uint16_t cmdShow);

// Hears, besides standard error, why a program cannot run: the line's text, the program's path
// first, without the line break. A program started from a desktop menu has no terminal, and
// the box says only the code. nullptr for no listener.
using RefusalListener = void (*)(const std::string& reason);
void SetRefusalListener(RefusalListener listener);
