// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Encoding.h"

#include <gtest/gtest.h>
#include <string>

TEST(EncodingTest, EveryAssignedCodeSurvivesTheRoundTrip) {
    std::string all;
    for (int c = 0; c < 256; ++c) {
        if (c != 0x98) {
            all += static_cast<char>(c);
        }
    }
    const std::string utf8 = Cp1251ToUtf8(all);
    EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos);
    const auto back = Utf8ToCp1251(utf8);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(EncodingTest, KnownLettersMapBothWays) {
    // Ё is 0xA8, ё 0xB8, А 0xC0, я 0xFF; "№" is 0xB9.
    EXPECT_EQ(Cp1251ToUtf8("\xA8\xB8\xC0\xFF\xB9"), "ЁёАя№");
    EXPECT_EQ(Cp1251Literal("Фото"), "\xD4\xEE\xF2\xEE");
    EXPECT_EQ(Cp1251Literal(""), "");
}

TEST(EncodingTest, UnassignedCodeBecomesReplacementCharacterWithoutLosingNeighbours) {
    EXPECT_EQ(Cp1251ToUtf8("a\x98z"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(Cp1251ToUtf8("\x98\x98"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // The replacement character itself has no Windows-1251 code.
    EXPECT_FALSE(Utf8ToCp1251("\xEF\xBF\xBD").has_value());
}

TEST(EncodingTest, TextThatCannotBeSpelledIsRefused) {
    EXPECT_FALSE(Utf8ToCp1251("日本").has_value());
    EXPECT_FALSE(Utf8ToCp1251("Straße").has_value());
    EXPECT_FALSE(Utf8ToCp1251("ab\xC3").has_value()); // cut inside a sequence
    EXPECT_FALSE(Utf8ToCp1251("\xFF").has_value());
    // A long text crosses the converter's buffer and must still come out whole.
    const std::string longText(5000, 'x');
    EXPECT_EQ(Utf8ToCp1251(longText + "Я"), longText + "\xDF");
}
