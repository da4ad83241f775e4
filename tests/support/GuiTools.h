// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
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

// Saves a picture as name.png under $LORVANE_SCREENSHOTS, when that is set. The file of an earlier
// run is removed first, so that a save that fails cannot leave the old picture looking like the
// new one. False, with the reason in the log, when the new picture is not there: call it inside
// QVERIFY.
[[nodiscard]] inline bool SaveScreenshot(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("LORVANE_SCREENSHOTS");
    if (dir.isEmpty()) {
        return true;
    }
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (QFile::exists(path) && !QFile::remove(path)) {
        qWarning("cannot remove the earlier screenshot %s", qPrintable(path));
        return false;
    }
    image.save(path, "PNG");
    const QImage written(path);
    if (written.isNull() || written.size() != image.size()) {
        qWarning("the screenshot %s was not written", qPrintable(path));
        return false;
    }
    return true;
}

[[nodiscard]] inline bool SaveScreenshot(QWidget* widget, const QString& name) {
    return SaveScreenshot(widget->grab().toImage(), name);
}
