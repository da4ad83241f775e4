// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "TextRoutines.h"

#include <algorithm>
#include <cstring>

#include "CaseRule.h"
#include "DosServices.h"

namespace {

constexpr unsigned char Blank = ' ';
constexpr unsigned char Backslash = '\\';

// The shortest prefix that ForceDirPath creates: a bare drive such as C: and a relative first
// directory of up to three characters are never made.
constexpr int ShortestCreatedPrefix = 4;

} // namespace

char* PasToPChar(char* Dest, const ShortString& Source) {
    const std::string_view chars = Source.View();
    std::memcpy(Dest, chars.data(), chars.size());
    Dest[chars.size()] = '\0';
    return Dest;
}

bool FileFound(const ShortString& Name) {
    // A zero byte inside the name would make the test look at a shorter, different name; such a
    // name cannot be tested, and a name that cannot be tested gives false.
    if (Name.View().find('\0') != std::string_view::npos) {
        return false;
    }
    char zeroTerminated[ShortString::MaxLength + 1];
    return FileExists(PasToPChar(zeroTerminated, Name));
}

void NextPathPart(std::uint8_t& Pos, const ShortString& Path, ShortString& Prefix,
                  int PrefixCapacity, bool& More, bool First) {
    const int L = Path.Length();
    if (L <= 3) {
        More = false;
        return;
    }
    // The scan index is wider than Pos, so it never wraps: on a path of 255 characters the scan
    // stops after position 255 like on any shorter path, and every value it leaves in Pos (I + 1
    // behind a backslash before the last character, or L) is at most 255 and fits. A 255-character
    // path is therefore walked to its last component like any other. Pos 0, which no walk
    // produces, begins at position 1 so that nothing in front of the string is read.
    ShortString Component;
    int I = std::max<int>(Pos, 1);
    bool MetBackslash = false;
    while (I <= L) {
        More = I < L;
        if (Path[I] == Backslash) {
            MetBackslash = true;
            Pos = static_cast<std::uint8_t>(I < L ? I + 1 : L);
            break;
        }
        Component.Append(Path[I]);
        ++I;
    }
    if (!MetBackslash) {
        Pos = static_cast<std::uint8_t>(L);
        More = false;
    }
    if (Component.IsEmpty()) {
        More = false;
        return;
    }
    if (!First) {
        Prefix.Append(Backslash, PrefixCapacity);
    }
    Prefix.Append(Component, PrefixCapacity);
}

bool ForceDirPath(const ShortString& Path) {
    bool Result = true;
    std::uint8_t Pos = 1;
    ShortString Prefix;
    bool More = false;
    bool First = true;
    do {
        NextPathPart(Pos, Path, Prefix, ShortString::MaxLength, More, First);
        First = false;
        if (Prefix.Length() >= ShortestCreatedPrefix) {
            char Name[ShortString::MaxLength + 1];
            // The code is consumed here and nowhere reported: a directory that exists already
            // is an expected failure on every start after the first.
            if (MakeDirectory(PasToPChar(Name, Prefix)) != 0) {
                Result = false;
            }
        }
    } while (More);
    return Result;
}

bool NormalizeDir(ShortString& Dir, int Capacity) {
    CutBlanks(Dir, Capacity);
    if (Dir.IsEmpty()) {
        return true;
    }
    if (Dir[Dir.Length()] != Backslash) {
        Dir.Append(Backslash, Capacity);
    }
    UpperRus(Dir, Capacity);
    return Dir[1] >= 'A' && Dir[1] <= 'Z';
}

// The blank routines only delete, so the capacity they are handed never comes into play.
void CutTrailingBlanks(ShortString& S, int /*Capacity*/) {
    while (!S.IsEmpty() && S[S.Length()] == Blank) {
        S.Delete(S.Length(), 1);
    }
}

void CutLeadingBlanks(ShortString& S, int /*Capacity*/) {
    while (!S.IsEmpty() && S[1] == Blank) {
        S.Delete(1, 1);
    }
}

void CutBlanks(ShortString& S, int Capacity) {
    CutTrailingBlanks(S, Capacity);
    CutLeadingBlanks(S, Capacity);
}

void UpCaseRus(unsigned char& C) {
    C = UpCase1251(C);
}

void UpperRus(ShortString& S, int /*Capacity*/) {
    for (int I = 1; I <= S.Length(); ++I) {
        UpCaseRus(S.At(I));
    }
}
