// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <Qt>
#include <memory>

#include "Forms.h"
#include "ShortString.h"

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QTimer;
class TImage;
class TPanel;

namespace Ui {
class TForm1;
}

// The main menu window: the picture of the day under the menu from which the suite's programs,
// the settings-file editor and the About box are reached. Closing it ends the program.
class TForm1 : public TMainForm {
public:
    TForm1();
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The components, as the form description places them; the window owns them.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* N1 = nullptr;
    QMenu* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* INI1 = nullptr;
    QAction* N6 = nullptr;
    QAction* N7 = nullptr;
    QAction* N8 = nullptr;
    QAction* N9 = nullptr;
    TPanel* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* N10 = nullptr;
    QAction* N11 = nullptr;
    QAction* N12 = nullptr;
    QAction* N13 = nullptr;
    QAction* N14 = nullptr;
    QAction* N15 = nullptr;
    QAction* N16 = nullptr;
    QAction* N17 = nullptr;
    QAction* N18 = nullptr;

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
    std::unique_ptr<Ui::TForm1> ui_;
    ShortString PicturePath;
};

extern TForm1* Form1;
