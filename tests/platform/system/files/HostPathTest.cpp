// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "HostPath.h"

#include <gtest/gtest.h>

namespace {

struct Split {
    const char* Path;
    const char* Parent;
    const char* Entry;
};

const Split Splits[] = {
    {"/opt/suite/Lorvane", "/opt/suite", "Lorvane"},
    {"/Lorvane", "/", "Lorvane"},
    {"/", "/", ""},
    {"//Lorvane", "/", "Lorvane"},
    // Where the kernel looks for a name without a separator: the current directory.
    {"Lorvane", ".", "Lorvane"},
    {"", ".", ""},
    {"suite/Lorvane", "suite", "Lorvane"},
    {"/opt/suite/", "/opt/suite", ""},
};

// The parent is where openat would look for the entry: the program's own directory for the
// launcher, Wine's prefix two levels up, the directory a missing file would be made in.
TEST(HostPathTest, SplitsAtTheLastSeparator) {
    for (const Split& split : Splits) {
        EXPECT_EQ(ParentOf(split.Path), split.Parent) << '"' << split.Path << '"';
        EXPECT_EQ(EntryNameOf(split.Path), split.Entry) << '"' << split.Path << '"';
    }
}

} // namespace
