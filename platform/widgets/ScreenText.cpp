// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ScreenText.h"

#include "Encoding.h"

namespace {

constexpr char16_t NulStandIn = 0x2400;
constexpr char16_t UnassignedStandIn = 0xFFFD;
constexpr char16_t ParagraphSeparator = 0x2029;
constexpr char16_t LineSeparator = 0x2028;

bool IsLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == ParagraphSeparator || c == LineSeparator;
}

} // namespace

QString FileTextToScreen(std::string_view cp1251) {
    // Cp1251ToUtf8 already spells 0x98 as U+FFFD; NUL passes through it unchanged.
    const std::string utf8 = Cp1251ToUtf8(cp1251);
    QString screen = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    screen.replace(QChar(u'\0'), QChar(NulStandIn));
    // The pair goes first: if lone CRs were replaced before it, each CR LF would become two line
    // breaks.
    screen.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    screen.replace(QChar(u'\r'), QChar(u'\n'));
    return screen;
}

std::optional<std::string> ScreenTextToFile(const QString& screen) {
    std::string file;
    QString run; // characters that Windows-1251 spells itself, converted together
    const auto flush = [&] {
        if (run.isEmpty()) {
            return true;
        }
        const auto bytes = Utf8ToCp1251(run.toStdString());
        if (!bytes) {
            return false;
        }
        file += *bytes;
        run.clear();
        return true;
    };
    for (qsizetype i = 0; i < screen.size(); ++i) {
        const char16_t u = screen[i].unicode();
        if (!IsLineBreak(u) && u != NulStandIn && u != UnassignedStandIn) {
            run += screen[i];
            continue;
        }
        if (!flush()) {
            return std::nullopt;
        }
        if (IsLineBreak(u)) {
            file += "\r\n";
            // Skips the LF of a pair, so "a\r\nb" gives four bytes, not six.
            if (u == u'\r' && i + 1 < screen.size() && screen[i + 1] == u'\n') {
                ++i;
            }
        } else {
            file += u == NulStandIn ? '\0' : '\x98';
        }
    }
    if (!flush()) {
        return std::nullopt;
    }
    return file;
}

bool FileCanStore(const QString& typed) {
    QString rest;
    for (const QChar c : typed) {
        // A NUL is spelled with its stand-in on the screen; taking a raw one as well would give
        // the byte two faces.
        if (c.unicode() == u'\0') {
            return false;
        }
        // Breaks stay out of the conversion test because U+2028 and U+2029 have no Windows-1251
        // code, yet are saved as CR LF.
        if (!IsLineBreak(c.unicode())) {
            rest += c;
        }
    }
    return rest.isEmpty() || Utf8ToCp1251(rest.toStdString()).has_value();
}

std::size_t FileTextSize(const QString& screen) {
    std::size_t size = 0;
    for (qsizetype i = 0; i < screen.size(); ++i) {
        const char16_t u = screen[i].unicode();
        if (!IsLineBreak(u)) {
            // One UTF-16 unit counts as one byte, since no Windows-1251 character needs a
            // surrogate pair; "a\nb" gives 1 + 2 + 1 = 4.
            ++size;
            continue;
        }
        size += 2;
        if (u == u'\r' && i + 1 < screen.size() && screen[i + 1] == u'\n') {
            ++i;
        }
    }
    return size;
}
