// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one place where a file's Windows-1251 text meets a text box on the screen. The mapping is
// exact both ways, so that a text shown and saved unchanged gives back the file's bytes: two
// bytes without a character of their own are shown as characters that Windows-1251 cannot store
// and that therefore never come from the keyboard, and are turned back on the way to the file.
//
//   file            screen
//   CR LF           a line break (the only line break of the file's text)
//   NUL (0x00)      U+2400 SYMBOL FOR NULL "␀"
//   0x98            U+FFFD REPLACEMENT CHARACTER (the code is unassigned in Windows-1251)

// A lone CR or LF is shown as a line break too; it comes back as CR LF.
QString FileTextToScreen(std::string_view cp1251);

// The raw text of a text box (QTextDocument::toRawText: blocks end in U+2029, a line separator
// typed with Shift+Enter is U+2028) back in the file's bytes, every line break as CR LF. Empty
// when the text holds a character that neither Windows-1251 nor the mapping above can store.
std::optional<std::string> ScreenTextToFile(const QString& screen);

// Whether a typed or pasted text may go into a text box of a Windows-1251 file: every character
// is a line break or one that Windows-1251 stores. The two stand-ins above are refused, so that
// they always mean the bytes they stand for.
bool FileCanStore(const QString& typed);

// The number of bytes that ScreenTextToFile gives for a text that FileCanStore takes: one for
// each character, two for each line break (a CR LF pair is one break, as a text box takes it).
std::size_t FileTextSize(const QString& screen);
