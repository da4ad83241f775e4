// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// What a file's first bytes say it is, as far as starting it goes.
enum class ExecutableFormat {
    NotAProgram, // no header that any host runs
    Native,      // an ELF executable or a "#!" script
    MzOnly,      // "MZ" with no NE or PE header behind it: a DOS program, or a header cut short
    Windows16,   // MZ with an NE header
    Windows32,   // MZ with a PE header whose optional header is PE32
    Windows64,   // MZ with a PE header whose optional header is PE32+
};

// Reads the head of the open file fd (with pread: its offset stays). nullopt, with errno set, when
// it cannot be read.
std::optional<ExecutableFormat> ReadExecutableFormat(int fd);

// "a 16-bit Windows program" and the like, for messages.
const char* DescribeExecutableFormat(ExecutableFormat format);
