// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ModalWatchdog.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

#include "ModalScript.h"

namespace {

constexpr int LookMs = 100;
int LimitMs = ModalWatchdog::LeftOpenMs;
constexpr int AfterFailureMs = 2000;

// The test that runs now: its function and, for a Qt Test function with rows of data, the row.
// Both are empty outside every test.
struct RunningTest {
    std::string Function;
    std::string Row;
    bool operator==(const RunningTest&) const = default;
};

RunningTest Running() {
    if (const auto* test = testing::UnitTest::GetInstance()->current_test_info()) {
        return {std::string(test->test_suite_name()) + "." + test->name(), {}};
    }
    if (const char* function = QTest::currentTestFunction()) {
        const char* row = QTest::currentDataTag();
        return {function, row != nullptr ? row : ""};
    }
    return {};
}

void Fail(const QString& message) {
    const QByteArray text = message.toUtf8();
    if (testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
        ADD_FAILURE() << text.constData();
    } else if (QTest::currentTestFunction() != nullptr) {
        QTest::qFail(text.constData(), __FILE__, __LINE__);
    } else {
        qCritical("%s", text.constData());
    }
}

// What the window shows, and how long it was left open (0: it was closed at once).
QString Described(QWidget* modal, int leftOpenMs) {
    const SeenBox seen = ReadModal(modal);
    QString text = leftOpenMs == 0 ? QStringLiteral("then a modal window opened, closed at once: ")
                                   : QStringLiteral("a modal window was left open for %1 s: ")
                                         .arg(static_cast<double>(leftOpenMs) / 1000.0);
    text += QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(" \"") +
            seen.Caption + u'"';
    if (!seen.Text.isEmpty()) {
        text += QStringLiteral(" saying \"") + seen.Text + u'"';
    }
    if (!seen.Buttons.isEmpty()) {
        text += QStringLiteral(" [") + seen.Buttons + u']';
    }
    return text;
}

struct Watch {
    QPointer<QWidget> Modal;           // the active modal window at the last look
    QElapsedTimer Since;               // since when it has been
    std::optional<RunningTest> Failed; // the test that a window left open failed
};

void Look(Watch& watch) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        watch.Modal = nullptr;
        return;
    }
    if (modal != watch.Modal) {
        watch.Modal = modal;
        watch.Since.start();
    }
    const RunningTest test = Running();
    const bool failedAlready = watch.Failed && *watch.Failed == test;
    // The function has failed already: its later rows, which the same fault may hold as well,
    // wait no longer than it takes to see that their windows are not being closed.
    const int limitMs = watch.Failed && watch.Failed->Function == test.Function
                            ? std::min(AfterFailureMs, LimitMs)
                            : LimitMs;
    if (!failedAlready && watch.Since.elapsed() < limitMs) {
        return;
    }
    Fail(Described(modal, failedAlready ? 0 : limitMs));
    watch.Failed = test;
    watch.Modal = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->done(0);
    } else {
        modal->close();
    }
}

// Looks on the GUI thread, from every message loop, the modal windows' own included.
void Start() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout,
                     [watch = std::make_shared<Watch>()] { Look(*watch); });
    timer->start(LookMs);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)

void ModalWatchdog::SetLimitForTesting(int ms) {
    LimitMs = ms > 0 ? ms : LeftOpenMs;
}
