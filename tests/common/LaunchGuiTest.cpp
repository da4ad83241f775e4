// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// RunProgram against real starts, with the error box read from the screen.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Encoding.h"
#include "Launch.h"
#include "ModalScript.h"
#include "Sound.h"
#include "TempDir.h"
#include "WinExec.h"

namespace {

// Starts programs through RunProgram from a temporary directory and checks the alert sounds, the
// error box and its text. A ModalScript must be in place before each call that is to fail with a
// box, because the box is read and closed while it is up, and the SeenBox is examined afterwards.
// Starts that must stay silent run under a NoBox, which keeps handling events for a while and
// reports whether a box came.
QString Screen(const std::string& cp1251) {
    return QString::fromStdString(Cp1251ToUtf8(cp1251));
}

// Closes and counts every box that shows while it lives; Shown() gives the program a while for
// one to come.
class NoBox {
public:
    NoBox() { script_.CloseEveryBox(); }
    bool Shown() {
        QElapsedTimer waited;
        waited.start();
        // The full 400 ms are spent handling events even if a box comes early, so a box that is
        // only queued when RunProgram returns is still counted.
        while (waited.elapsed() < 400) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return script_.BoxesSeen() > 0;
    }

private:
    ModalScript script_;
};

class LaunchGuiTest : public testing::Test {
protected:
    TempDir dir;
};

TEST_F(LaunchGuiTest, ARefusedStartSoundsTheAlertThenShowsTheErrorBox) {
    // A missing file in an existing directory must report code 2, a missing directory code 3.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Sieve.exe", "2"},
        {"NoDir\\Sieve.exe", "3"},
    };
    for (const auto& [name, code] : cases) {
        const ShortString commandLine = dir.Dos() + name;
        const unsigned beepsBefore = MessageBeepCalls();
        unsigned beepsAtBox = 0;
        SeenBox seen;
        const ModalScript::Step close = CloseBox(seen);
        // The beep count is taken while the box is up, since a count taken after RunProgram could
        // not tell which came first.
        const ModalScript script({[&](QWidget* modal) {
            beepsAtBox = MessageBeepCalls();
            return close(modal);
        }});

        EXPECT_FALSE(RunProgram(true, commandLine, SW_SHOWMAXIMIZED)) << name;

        ASSERT_TRUE(seen.Shown) << name;
        EXPECT_EQ(beepsAtBox, beepsBefore + 1) << "the alert comes before the box";
        EXPECT_EQ(seen.Caption, "Error");
        EXPECT_EQ(seen.Icon, QMessageBox::Critical);
        EXPECT_EQ(seen.Buttons, "&OK");
        EXPECT_EQ(seen.Text, QString::fromUtf8("ОШИБКА ЗАПУСКА : ") + Screen(commandLine.Str()) +
                                 QString::fromUtf8("  (КодОшибки=") + QString::fromStdString(code) +
                                 ")");
    }
}

TEST_F(LaunchGuiTest, ALongCommandLineCutsTheMessageAt255Characters) {
    ShortString commandLine = dir.Dos();
    // Fills up to 240 characters whatever the directory's length: 20 characters of directory take
    // 216 letters and the 4 of the extension. The directory must be shorter than 236.
    commandLine.Append(std::string(240 - commandLine.Length() - 4, 'A') + ".EXE");
    ASSERT_EQ(commandLine.Length(), 240);
    SeenBox seen;
    const ModalScript script({CloseBox(seen)});

    EXPECT_FALSE(RunProgram(true, commandLine, SW_SHOWMAXIMIZED));

    ASSERT_TRUE(seen.Shown);
    // The 17 characters before the command line make 257 with its 240, so the cut drops the last
    // two letters of the extension and the whole error code. It is made on CP1251 text, where a
    // character is one byte, and converted afterwards.
    const std::string full = Cp1251Literal("ОШИБКА ЗАПУСКА : ") + commandLine.Str();
    EXPECT_EQ(seen.Text, Screen(full.substr(0, 255)));
}

TEST_F(LaunchGuiTest, AStartedProgramOrAnUnreportedFailureShowsNothing) {
    const std::string program = dir.Path("ok.sh");
    WriteFile(program, "#!/bin/sh\n: > \"$0.ran\"\n");
    chmod(program.c_str(), 0755);
    const unsigned beepsBefore = MessageBeepCalls();

    NoBox started;
    EXPECT_TRUE(RunProgram(true, dir.Dos() + "ok.sh", SW_SHOWMAXIMIZED));
    EXPECT_FALSE(started.Shown());
    NoBox unreported;
    EXPECT_FALSE(RunProgram(false, dir.Dos() + "Missing.exe", SW_SHOWMAXIMIZED));
    EXPECT_FALSE(unreported.Shown());

    EXPECT_EQ(MessageBeepCalls(), beepsBefore);
    QElapsedTimer waited;
    waited.start();
    // The script may still be running when RunProgram returns, so its mark is awaited for up to 5
    // seconds.
    while (!IsRegularFile(program + ".ran") && waited.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(IsRegularFile(program + ".ran"));
}

} // namespace
