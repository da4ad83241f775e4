// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QFontMetrics>
#include <QString>

// How wide a message box's text and caption are, for laying the box out.

// The width of the text's widest line, unbroken.
int TextWidth(const QFontMetrics& metrics, const QString& text);

// The text with a break allowed between any two characters of each word wider than width (a
// long path), so that a box breaks it at its edge instead of cutting it off. The breaks are zero
// width spaces, which show nothing.
QString WithBreaksInWideWords(const QFontMetrics& metrics, const QString& text, int width);

// The width at which the text, broken at blanks, takes as few lines as at the widest width
// allowed, with its lines as even as they can be: no line is left holding a single word where
// the text has words enough, and none is narrower than a word it must hold whole.
int BalancedTextWidth(const QFontMetrics& metrics, const QString& text, int widest);

// The width that a window manager's title bar needs to show the caption whole: the text in the
// title-bar font, bold as the managers draw it, and the icon and buttons beside it.
int CaptionWidth(const QString& caption);
