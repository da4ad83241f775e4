// Lorvane — the suite's main menu.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

// A dialog shown modally runs its own loop, so a test arms the next step before the call that
// shows it. WhenModal runs the step once the window is visible, the active modal widget and the
// active window. If that does not happen in time, the step is dropped, TimedOut is set, and any
// open modal widget is closed so that the test can go on and fail instead of hanging.
struct ModalWatch {
    bool TimedOut = false;
};

inline void PollModal(QWidget* window, std::function<void()> step, ModalWatch* watch,
                      QElapsedTimer started, int timeoutMs) {
    if (QApplication::activeModalWidget() == window && window->isVisible() &&
        window->isActiveWindow()) {
        step();
        return;
    }
    if (started.elapsed() > timeoutMs) {
        watch->TimedOut = true;
        while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modal->done(0);
        }
        return;
    }
    QTimer::singleShot(10, [=] { PollModal(window, step, watch, started, timeoutMs); });
}

inline void WhenModal(QWidget* window, ModalWatch& watch, std::function<void()> step,
                      int timeoutMs = 5000) {
    QElapsedTimer started;
    started.start();
    QTimer::singleShot(0, [=, &watch] { PollModal(window, step, &watch, started, timeoutMs); });
}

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
