// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// What a file's first bytes say it is, as far as starting it goes.
enum class ExecutableFormat {
    NotAProgram, // no header that any host runs
    Native,      // an ELF executable or a "#!" script
    MzOnly,      // "MZ" with no NE or PE header behind it: a DOS program, or a header cut short
    Windows16,   // MZ with an NE header of a Windows program that Wine can load
    Windows32,   // MZ with a PE header of an i386 program whose optional header is PE32
    Windows64,   // MZ with a PE header of an amd64 program whose optional header is PE32+
    Unloadable,  // MZ with an NE or PE header that Wine cannot load: a library, another
                 // system's program, another machine's, a file cut short
};

struct ExecutableHeader {
    ExecutableFormat Format = ExecutableFormat::NotAProgram;
    // For Unloadable, what is wrong with the file, for messages ("an NE library (a DLL)").
    const char* Flaw = "";
};

// Reads the head of the open file fd (with pread: its offset stays) and, for a Windows program,
// as much of its tables as tells whether Wine can load it: Wine hands a file it cannot load to
// its DOS fallback or to a debugger's window, and reports nothing back. nullopt, with errno set,
// when it cannot be read.
std::optional<ExecutableHeader> ReadExecutableHeader(int fd);

// "a 16-bit Windows program" and the like, for messages.
const char* DescribeExecutableFormat(ExecutableFormat format);
