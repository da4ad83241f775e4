// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <Qt>

#include "Forms.h"
#include "ShortString.h"
#include "ui_TForm1.h"

class QObject;
class QTimer;

// The main menu window: the picture of the day under the menu from which the suite's programs,
// the settings-file editor and the About box are reached. Closing it ends the program.
class TForm1 : public TMainForm, public Ui::TForm1 {
public:
    TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The components are the form description's (Ui::TForm1), but for the timer, which is no
    // widget; the window owns them all.
    QTimer* Timer1 = nullptr;

    // The creation handler; the application object runs it once, inside its error guard, right
    // after the window has been made.
    void FormCreate();
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    void N3Click(QObject* Sender);
    void INI1Click(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    void Image1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    // The launch commands' handlers, one for each row of LaunchCommands.def.
#define LAUNCH_COMMAND(Item, Handler, ProgramFile, ShowState) void Handler(QObject* Sender);
#include "LaunchCommands.def"
#undef LAUNCH_COMMAND

private:
    ShortString PicturePath;
};

extern TForm1* Form1;
