// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Heads of executable files for tests, made byte by byte: enough of each header for a loader to
// tell what the file is, and nothing that would run.

// A 64-byte MZ header whose new-header field holds offset, then padding up to size bytes.
std::string MzHeader(std::uint32_t offset = 0x40, std::size_t size = 0x40);
// An MZ header followed by an NE header of a Windows program with one segment, its entry point.
std::string NeProgram();
// An MZ header followed by a PE header of a program with this optional-header magic (0x10b PE32,
// 0x20b PE32+) and its machine (i386, amd64), and no sections.
std::string PeProgram(std::uint16_t magic);
constexpr std::uint16_t Pe32 = 0x10b;
constexpr std::uint16_t Pe32Plus = 0x20b;
// The head of an ELF file: class 1 (32-bit) or 2 (64-bit), machine 3 (x86), 62 (x86-64), ...
std::string ElfHeader(unsigned char elfClass, std::uint16_t machine);

// A Wine stand-in under root: the command root/bin/wine is the given script, and the loaders
// beside it say what it can run, in the layout of Debian's packages (root/lib/wine/wine from
// wine32:i386, root/lib/wine/wine64 from wine64).
enum class StandInWine { Full, SixtyFourBitOnly };
void MakeStandInWine(const std::string& root, const std::string& script, StandInWine kind);
