// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ShortString.h"

#include <gtest/gtest.h>
#include <string>

TEST(ShortStringTest, AssignAndAppendAreCutAtTheCapacity) {
    ShortString s(std::string(300, 'a'));
    EXPECT_EQ(s.Length(), 255);

    s.Append("more");
    EXPECT_EQ(s.Length(), 255);
    // Index 255 is the last character, since positions start at 1; the rejected "more" must not
    // have overwritten it.
    EXPECT_EQ(s[255], 'a');

    ShortString small;
    small.Assign("abcdef", 4);
    EXPECT_EQ(small, "abcd");
    // The limit is the total length allowed, not the number of characters to add: "abcd" has room
    // for two more under 6, so "z" is dropped.
    small.Append("xyz", 6);
    EXPECT_EQ(small, "abcdxy");
    small.Append('!', 6);
    EXPECT_EQ(small, "abcdxy");
    // A string that is already longer than a capacity keeps what it has.
    small.Append("z", 3);
    EXPECT_EQ(small, "abcdxy");
}

TEST(ShortStringTest, PositionsCountFromOneAndBytesAreUnsigned) {
    // The explicit length 4 carries the embedded zero and the "Z" behind it; without it the
    // std::string would end after "\xFF".
    ShortString s(std::string("A\xFF\0Z", 4));
    EXPECT_EQ(s.Length(), 4);
    EXPECT_EQ(s[1], 'A');
    // A signed char would come back as -1 here and not match 0xFF.
    EXPECT_EQ(s[2], 0xFF);
    EXPECT_EQ(s[3], 0);
    EXPECT_EQ(s[4], 'Z');
    s.At(1) = 'b';
    EXPECT_EQ(s.View(), std::string_view("b\xFF\0Z", 4));
}

TEST(ShortStringTest, DeleteAndTruncateBehaveLikeTheOldRoutines) {
    struct Case {
        int Pos;
        int Count;
        const char* After;
    };
    // Positions 0 and 7 lie outside 1..6 and counts below 1 remove nothing, while {5, 10} removes
    // just the "ef" that is there.
    const Case cases[] = {
        {1, 1, "bcdef"},  {3, 2, "abef"},   {5, 10, "abcd"},  {6, 1, "abcde"},
        {0, 2, "abcdef"}, {7, 1, "abcdef"}, {2, 0, "abcdef"}, {2, -1, "abcdef"},
    };
    for (const auto& c : cases) {
        ShortString s("abcdef");
        s.Delete(c.Pos, c.Count);
        EXPECT_EQ(s, c.After) << "Delete(" << c.Pos << ", " << c.Count << ")";
    }

    ShortString t("abcdef");
    t.Truncate(10);
    EXPECT_EQ(t, "abcdef");
    t.Truncate(2);
    EXPECT_EQ(t, "ab");
    // A negative length leaves the text alone rather than emptying it.
    t.Truncate(-1);
    EXPECT_EQ(t, "ab");
}

TEST(ShortStringTest, IntToShortStringWritesPlainDecimals) {
    EXPECT_EQ(IntToShortString(0), "0");
    EXPECT_EQ(IntToShortString(7), "7");
    EXPECT_EQ(IntToShortString(-42), "-42");
    EXPECT_EQ(IntToShortString(2000), "2000");
}
