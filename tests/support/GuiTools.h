// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>

// Types a text character by character. QTest::keyClicks cannot type Cyrillic; a key event with
// the character as its text is what a keyboard layout delivers.
// A line break is typed as the Enter key, a character outside the basic plane as one key.
inline void TypeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length),
                            Qt::NoModifier);
        i += length - 1;
    }
}

// Saves a picture of the widget under $LORVANE_SCREENSHOTS, when that is set.
inline QString SaveScreenshot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("LORVANE_SCREENSHOTS");
    if (dir.isEmpty()) {
        return {};
    }
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}
