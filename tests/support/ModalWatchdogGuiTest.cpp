// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ModalWatchdog.h"

namespace {

// With a limit a test can wait for: no window here is closed by anyone but the watchdog.
class ModalWatchdogGuiTest : public testing::Test {
protected:
    ModalWatchdogGuiTest() { ModalWatchdog::SetLimitForTesting(300); }
    ~ModalWatchdogGuiTest() override { ModalWatchdog::SetLimitForTesting(0); }
};

// The failures that the watchdog reported while run ran, held back from the test itself.
std::vector<std::string> FailuresOf(const std::function<void()>& run) {
    testing::TestPartResultArray results;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        run();
    }
    std::vector<std::string> texts;
    for (int i = 0; i < results.size(); ++i) {
        texts.emplace_back(results.GetTestPartResult(i).message());
    }
    return texts;
}

} // namespace

// The box that nobody closes ends the test's wait with a failure that shows what the box said.
TEST_F(ModalWatchdogGuiTest, ABoxLeftOpenFailsTheTestWithItsText) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Lorvane"),
                    QStringLiteral("Файл слишком велик"), QMessageBox::Ok);
    int result = -1;
    const auto failures = FailuresOf([&] { result = box.exec(); });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_NE(failures[0].find("\"Lorvane\""), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("\"Файл слишком велик\""), std::string::npos) << failures[0];
}

// After a window left open, the test's next window is closed as well, and said, so that a loop
// that opens its dialog again after an error cannot hold the test either.
TEST_F(ModalWatchdogGuiTest, TheNextWindowOfAFailedTestIsClosedToo) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Настройка INI-файла"));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Lorvane"), QStringLiteral("Then"),
                    QMessageBox::Ok);
    std::vector<int> results;
    const auto failures = FailuresOf([&] {
        results.push_back(dialog.exec());
        results.push_back(box.exec());
    });
    EXPECT_EQ(results, (std::vector<int>{0, 0}));
    ASSERT_EQ(failures.size(), 2U);
    EXPECT_NE(failures[0].find("QDialog \"Настройка INI-файла\""), std::string::npos)
        << failures[0];
    EXPECT_NE(failures[1].find("closed at once"), std::string::npos) << failures[1];
    EXPECT_NE(failures[1].find("\"Then\""), std::string::npos) << failures[1];
}
