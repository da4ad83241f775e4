// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "TForm1.h"

#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QSizeF>
#include <QTimer>
#include <cstdint>
#include <string_view>

#include "About.h"
#include "Application.h"
#include "BuiltInImage.h"
#include "DosServices.h"
#include "ErrorGuard.h"
#include "FormPalette.h"
#include "Image.h"
#include "Launch.h"
#include "MessageDialogs.h"
#include "Panel.h"
#include "Picture.h"
#include "ProgramFiles.h"
#include "Setini.h"
#include "Settings.h"
#include "SharedState.h"
#include "TextRoutines.h"
#include "Texts.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int TimerInterval = 2000;

// The reminder keys, month × 100 + day: 25 and 26 November.
constexpr std::uint16_t FirstReminderKey = 1125;
constexpr std::uint16_t LastReminderKey = 1126;

// A file of the program directory. The program directory is short enough for every name the
// program appends (start-up refuses a longer one), so nothing is cut here.
ShortString InExeDir(std::string_view fileName) {
    ShortString path = ExeDir;
    path.Append(fileName);
    return path;
}

ShortString InDataDir(std::string_view directory) {
    ShortString path = DataDir;
    path.Append(directory);
    return path;
}

// A launch command's one step; its start failure is reported, and nothing else happens.
void Launch(std::string_view programFile, std::uint16_t showState) {
    RunProgram(true, InExeDir(programFile), showState);
}

} // namespace

TForm1::TForm1() {
    setupUi(this);

    // The timer is not a widget, so the form description cannot hold it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TimerInterval);

    // Drop-down menus are windows of their own and would not inherit the form's font; they take
    // it, so that a menu reads like the bar it hangs from.
    for (QMenu* menu : {N1, N10, N2}) {
        menu->setAttribute(Qt::WA_WindowPropagation);
    }
    setFont(PlatformFont("System", -13));
    UseFormPalette(this);
    Image1->SetPicture(BuiltInImage("Picture"));

    ScaleForm(this, ScreenScale());
    // The picture fills the panel inside its bevel, which keeps its width when the form is
    // scaled. The client area is exactly the panel; the window is as tall as the menu bar above
    // it makes it, and cannot be resized or maximised.
    Image1->setGeometry(Panel1->ClientRect());
    centralWidget()->setFixedSize(Panel1->size());
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    OnCloseQuery = [this](QObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    ConnectGuarded(N3, &QAction::triggered, this, [this](bool) { N3Click(N3); });
    ConnectGuarded(INI1, &QAction::triggered, this, [this](bool) { INI1Click(INI1); });
    // The timer's signal carries Qt's private tag argument, which the handler has no use for.
    ConnectGuarded(Timer1, &QTimer::timeout, this, [this](auto&&...) { Timer1Timer(Timer1); });
#define LAUNCH_COMMAND(Item, Handler, ProgramFile, ShowState)                                      \
    ConnectGuarded(Item, &QAction::triggered, this, [this](bool) { Handler(Item); });
#include "LaunchCommands.def"
#undef LAUNCH_COMMAND
    ConnectGuarded(Image1, &TImage::MouseDown, this,
                   [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
                       Image1MouseDown(Image1, Button, Shift, X, Y);
                   });
}

void TForm1::FormCreate() {
    // No step catches an error: one that is raised ends the handler where it stands, and the
    // application object's guard reports it.
    LoadSettings();
    SaveSettings();

    const DosDate today = GetDate();
    CurYear = today.Year;
    CurMonth = today.Month;
    CurDay = today.Day;
    CurDayOfWeek = today.DayOfWeek;

    ForceDirPath(InDataDir("MIDI\\"));
    ForceDirPath(InDataDir("PHOTO\\"));
    ForceDirPath(InDataDir("TEXT\\"));

    PicturePath = IntToShortString(CurDay);
    if (CurDay < 10) {
        PicturePath = ShortString("0") + PicturePath;
    }
    PicturePath = InExeDir(DayPicturePrefix) + PicturePath + DayPictureExtension;

    // The 26th belongs to the built-in picture, except in November.
    const bool builtInDay = CurDay == 26 && CurMonth != 11;
    if (!builtInDay && FileFound(PicturePath)) {
        // Read at the size it is shown at: a photograph's pixels beyond that would only cost
        // memory.
        Image1->SetPicture(LoadPictureFromFile(
            PicturePath, (QSizeF(Image1->size()) * Image1->devicePixelRatioF()).toSize()));
        Application->ProcessMessages();
    }

    PlaySoundFile(InExeDir(GreetingSound));
    Timer1->start();
}

void TForm1::FormCloseQuery(QObject* /*Sender*/, bool& CanClose) {
    CanClose = true;
    PlaySoundFile(InExeDir(FarewellSound));
}

void TForm1::N3Click(QObject* /*Sender*/) {
    PlaySoundFile(InExeDir(AboutSound));
    AboutBox.Made()->ShowModal();
}

void TForm1::INI1Click(QObject* /*Sender*/) {
    PlaySoundFile(InExeDir(EditorSound));
    EditIniFile(DlgSetINI.Made());
}

void TForm1::Timer1Timer(QObject* /*Sender*/) {
    // Disabled before the box is shown, so that the box's own message loop cannot deliver the
    // event again: the reminder comes once per run.
    Timer1->stop();
    const auto key = static_cast<std::uint16_t>(CurMonth * 100 + CurDay);
    if (key >= FirstReminderKey && key <= LastReminderKey) {
        ShowMessage(Texts::BirthdayReminder().View());
    }
}

#define LAUNCH_COMMAND(Item, Handler, ProgramFile, ShowState)                                      \
    void TForm1::Handler(QObject* /*Sender*/) {                                                    \
        Launch(ProgramFile, ShowState);                                                            \
    }
#include "LaunchCommands.def"
#undef LAUNCH_COMMAND

void TForm1::Image1MouseDown(QObject* /*Sender*/, Qt::MouseButton Button,
                             Qt::KeyboardModifiers Shift, int /*X*/, int /*Y*/) {
    if (Shift.testFlag(Qt::ControlModifier) || Button == Qt::RightButton) {
        PlaySoundFile(InExeDir(CopyrightSound));
        MessageDlg(Texts::CopyrightNotice().View(), TMsgDlgType::mtInformation, 0);
    }
}
