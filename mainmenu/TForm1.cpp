// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "TForm1.h"

#include <QIcon>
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
#include "Kernel.h"
#include "Launch.h"
#include "MessageDialogs.h"
#include "Panel.h"
#include "Picture.h"
#include "Setini.h"
#include "Settings.h"
#include "SharedState.h"
#include "TextRoutines.h"
#include "Texts.h"
#include "ui_TForm1.h"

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

void Launch(std::string_view programFile) {
    RunProgram(true, InExeDir(programFile), SW_SHOWMAXIMIZED);
}

} // namespace

TForm1::TForm1() : ui_(std::make_unique<Ui::TForm1>()) {
    ui_->setupUi(this);
    MainMenu1 = ui_->MainMenu1;
    N1 = ui_->N1;
    N2 = ui_->N2;
    N3 = ui_->N3;
    N4 = ui_->N4;
    N5 = ui_->N5;
    INI1 = ui_->INI1;
    N6 = ui_->N6;
    N7 = ui_->N7;
    N8 = ui_->N8;
    N9 = ui_->N9;
    Panel1 = ui_->Panel1;
    Image1 = ui_->Image1;
    N10 = ui_->N10;
    N11 = ui_->N11;
    N12 = ui_->N12;
    N13 = ui_->N13;
    N14 = ui_->N14;
    N15 = ui_->N15;
    N16 = ui_->N16;
    N17 = ui_->N17;
    N18 = ui_->N18;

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
    setWindowIcon(BuiltInAppIcon());
    Image1->SetPicture(BuiltInImage("Picture"));

    ScaleForm(this, ScreenScale());
    // The picture fills the panel inside its bevel, which keeps its width when the form is
    // scaled. The client area is exactly the panel; the window is as tall as the menu bar above
    // it makes it, and cannot be resized or maximised.
    Image1->setGeometry(Panel1->ClientRect());
    centralWidget()->setFixedSize(Panel1->size());
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    OnCloseQuery = [this](QObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    ConnectGuarded(N6, &QAction::triggered, this, [this](bool) { N6Click(N6); });
    ConnectGuarded(N3, &QAction::triggered, this, [this](bool) { N3Click(N3); });
    ConnectGuarded(N4, &QAction::triggered, this, [this](bool) { N4Click(N4); });
    ConnectGuarded(INI1, &QAction::triggered, this, [this](bool) { INI1Click(INI1); });
    // The timer's signal carries Qt's private tag argument, which the handler has no use for.
    ConnectGuarded(Timer1, &QTimer::timeout, this, [this](auto&&...) { Timer1Timer(Timer1); });
    ConnectGuarded(N11, &QAction::triggered, this, [this](bool) { N11Click(N11); });
    ConnectGuarded(N12, &QAction::triggered, this, [this](bool) { N12Click(N12); });
    ConnectGuarded(N13, &QAction::triggered, this, [this](bool) { N13Click(N13); });
    ConnectGuarded(N14, &QAction::triggered, this, [this](bool) { N14Click(N14); });
    ConnectGuarded(N16, &QAction::triggered, this, [this](bool) { N16Click(N16); });
    ConnectGuarded(N18, &QAction::triggered, this, [this](bool) { N18Click(N18); });
    ConnectGuarded(Image1, &TImage::MouseDown, this,
                   [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
                       Image1MouseDown(Image1, Button, Shift, X, Y);
                   });
}

TForm1::~TForm1() = default;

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
    PicturePath = InExeDir("S") + PicturePath + std::string_view(".BMP");

    // The 26th belongs to the built-in picture, except in November.
    const bool builtInDay = CurDay == 26 && CurMonth != 11;
    if (!builtInDay && FileFound(PicturePath)) {
        // Read at the size it is shown at: a photograph's pixels beyond that would only cost
        // memory.
        Image1->SetPicture(LoadPictureFromFile(
            PicturePath, (QSizeF(Image1->size()) * Image1->devicePixelRatioF()).toSize()));
        Application->ProcessMessages();
    }

    PlaySoundFile(InExeDir("hello.wav"));
    Timer1->start();
}

void TForm1::FormCloseQuery(QObject* /*Sender*/, bool& CanClose) {
    CanClose = true;
    PlaySoundFile(InExeDir("goodby.wav"));
}

void TForm1::N6Click(QObject* /*Sender*/) {
    Launch("Artlist.exe");
}

void TForm1::N3Click(QObject* /*Sender*/) {
    PlaySoundFile(InExeDir("Yes1.wav"));
    AboutBox->ShowModal();
}

void TForm1::N4Click(QObject* /*Sender*/) {
    Launch("Handlers.exe");
}

void TForm1::INI1Click(QObject* /*Sender*/) {
    PlaySoundFile(InExeDir("Auto1.wav"));
    EditIniFile(DlgSetINI);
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

void TForm1::N11Click(QObject* /*Sender*/) {
    Launch("RefGenre.exe");
}

void TForm1::N12Click(QObject* /*Sender*/) {
    Launch("RefPace.exe");
}

void TForm1::N13Click(QObject* /*Sender*/) {
    Launch("RefTongue.exe");
}

void TForm1::N14Click(QObject* /*Sender*/) {
    Launch("RefSinger.exe");
}

void TForm1::N16Click(QObject* /*Sender*/) {
    Launch("Sieve.exe");
}

void TForm1::N18Click(QObject* /*Sender*/) {
    Launch("Printout.exe");
}

void TForm1::Image1MouseDown(QObject* /*Sender*/, Qt::MouseButton Button,
                             Qt::KeyboardModifiers Shift, int /*X*/, int /*Y*/) {
    if (Shift.testFlag(Qt::ControlModifier) || Button == Qt::RightButton) {
        PlaySoundFile(InExeDir("Im1.wav"));
        MessageDlg(Texts::CopyrightNotice().View(), TMsgDlgType::mtInformation, 0);
    }
}
