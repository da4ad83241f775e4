// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ScreenText.h"

#include <gtest/gtest.h>
#include <string>

using namespace std::string_literals;

namespace {

TEST(ScreenTextTest, EveryByteComesBackFromTheScreen) {
    std::string all;
    for (int c = 0; c < 256; ++c) {
        if (c != '\r' && c != '\n') {
            all += static_cast<char>(c);
        }
    }
    all += "\r\nend";
    const QString screen = FileTextToScreen(all);
    EXPECT_EQ(ScreenTextToFile(screen), all);
    // Nothing of the file is hidden from the screen: no raw NUL, one character per byte.
    EXPECT_FALSE(screen.contains(QChar(u'\0')));
    EXPECT_EQ(screen.size(), static_cast<qsizetype>(all.size()) - 1);
}

TEST(ScreenTextTest, BytesWithoutCharactersHaveStandIns) {
    EXPECT_EQ(FileTextToScreen("a\0b\x98"s
                               "c\xC6"),
              QString::fromUtf8("a\u2400b\uFFFDcЖ"));
    EXPECT_EQ(ScreenTextToFile(QString::fromUtf8("a\u2400b\uFFFDcЖ")), "a\0b\x98"s
                                                                       "c\xC6");
}

TEST(ScreenTextTest, EveryKindOfLineBreakIsWrittenAsCrLf) {
    EXPECT_EQ(FileTextToScreen("a\r\nb\nc\rd"), QStringLiteral("a\nb\nc\nd"));
    // A text box's blocks end in U+2029; Shift+Enter gives U+2028; Windows clipboards CR LF.
    EXPECT_EQ(ScreenTextToFile(QString::fromUtf8("a\u2029b\u2028c\nd\r\ne\rf")),
              "a\r\nb\r\nc\r\nd\r\ne\r\nf");
}

TEST(ScreenTextTest, WhatTheFileCannotStoreIsRefused) {
    EXPECT_FALSE(ScreenTextToFile(QString::fromUtf8("ok Ω")).has_value());
    EXPECT_FALSE(ScreenTextToFile(QString::fromUtf8("😀")).has_value());

    EXPECT_TRUE(FileCanStore(QString::fromUtf8("Ёжик € № «»\t")));
    EXPECT_TRUE(FileCanStore(QString::fromUtf8("two\nlines\r\n\u2029")));
    EXPECT_TRUE(FileCanStore(QString()));
    EXPECT_FALSE(FileCanStore(QString::fromUtf8("Ω")));
    EXPECT_FALSE(FileCanStore(QString::fromUtf8("日本")));
    EXPECT_FALSE(FileCanStore(QString::fromUtf8("x😀")));
    // The stand-ins and a raw NUL would give a byte a second spelling.
    EXPECT_FALSE(FileCanStore(QString::fromUtf8("\u2400")));
    EXPECT_FALSE(FileCanStore(QString::fromUtf8("\uFFFD")));
    EXPECT_FALSE(FileCanStore(QString(QChar(u'\0'))));
}

} // namespace
