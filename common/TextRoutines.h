// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "ShortString.h"

// The system's text and path routines on ShortString values. A routine that changes a string in
// place is handed the capacity of the caller's variable (1..255); every append inside it is cut
// there. None of them keeps state, raises an error or shows a message.

// Copies exactly Length(Source) characters and a zero byte into Dest (256 characters, unchecked).
char* PasToPChar(char* Dest, const ShortString& Source);

// True when a file (not a directory) of that DOS name exists; false for any name it cannot test.
bool FileFound(const ShortString& Name);

// One step of a path walk; the walk's state lives in the caller's Pos, Prefix, More and First.
// Every path a ShortString can hold, 255 characters included, is walked to its last component.
void NextPathPart(std::uint8_t& Pos, const ShortString& Path, ShortString& Prefix,
                  int PrefixCapacity, bool& More, bool First);

// Tries to create every directory along Path; true only when every attempt succeeded.
bool ForceDirPath(const ShortString& Path);

// Trims blanks, ends the name with a backslash, upper-cases it. True when it is empty or begins
// with a Latin letter.
bool NormalizeDir(ShortString& Dir, int Capacity = ShortString::MaxLength);

void CutTrailingBlanks(ShortString& S, int Capacity = ShortString::MaxLength);
void CutLeadingBlanks(ShortString& S, int Capacity = ShortString::MaxLength);
void CutBlanks(ShortString& S, int Capacity = ShortString::MaxLength);

void UpCaseRus(unsigned char& C);
void UpperRus(ShortString& S, int Capacity = ShortString::MaxLength);
