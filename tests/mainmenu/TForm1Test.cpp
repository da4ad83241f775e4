// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The main menu window on the offscreen platform, in process: its form description as a user
// sees it, the launch commands starting real programs, the creation handler's steps and failures
// across dates, the reminder timer and the presses on the picture. Every case runs in a
// throwaway program directory with a window of its own.
#include "TForm1.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

#include "About.h"
#include "Application.h"
#include "DosServices.h"
#include "Encoding.h"
#include "ErrorGuard.h"
#include "GuiTools.h"
#include "Image.h"
#include "LittleEndian.h"
#include "ModalScript.h"
#include "Panel.h"
#include "ProgramFiles.h"
#include "Setini.h"
#include "Settings.h"
#include "SharedState.h"
#include "TempDir.h"
#include "Texts.h"

namespace {

DosDate TestDate;

DosDate TestDateSource() {
    return TestDate;
}

void SetTestDate(int year, int month, int day) {
    TestDate.Year = static_cast<std::uint16_t>(year);
    TestDate.Month = static_cast<std::uint16_t>(month);
    TestDate.Day = static_cast<std::uint16_t>(day);
    TestDate.DayOfWeek = static_cast<std::uint16_t>(QDate(year, month, day).dayOfWeek() % 7);
}

QString Screen(const ShortString& cp1251) {
    return QString::fromStdString(Cp1251ToUtf8(cp1251.View()));
}

QString ProgramFile(std::string_view name) {
    ShortString path = ExeDir;
    path.Append(name);
    return Screen(path);
}

// A picture whose left half is red and right half blue: stretching shows in where the halves
// meet, whatever the picture's own size.
QImage TwoHalves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

// A mono 16-bit PCM wave of silence-free square tone, as long as asked.
std::string Tone(int milliseconds) {
    constexpr std::uint32_t Rate = 22050;
    const std::uint32_t samples = Rate * static_cast<std::uint32_t>(milliseconds) / 1000;
    std::string data;
    for (std::uint32_t i = 0; i < samples; ++i) {
        data += Le16((i / 25) % 2 == 0 ? 0x2000 : 0xE000);
    }
    return PcmWave(Rate, 1, 16, data);
}

// The items of a menu bar or an open menu as they stand on screen, in their order: captions, and
// "-" for a separator line. Hidden items take no place and are not listed.
template <typename Menu> QStringList ItemsOnScreen(Menu* menu, bool across) {
    QList<QAction*> shown;
    for (QAction* action : menu->actions()) {
        if (!menu->actionGeometry(action).isEmpty()) {
            shown << action;
        }
    }
    std::sort(shown.begin(), shown.end(), [&](QAction* a, QAction* b) {
        const QRect ra = menu->actionGeometry(a);
        const QRect rb = menu->actionGeometry(b);
        return across ? ra.x() < rb.x() : ra.y() < rb.y();
    });
    QStringList items;
    for (QAction* action : shown) {
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return items;
}

// A greeting that cannot pass unnoticed: a creation handler that plays it lasts this long.
constexpr int LongGreeting = 3000;

// Delivers the timer's next event now, through its own connection, as the loop would at the end
// of the interval.
void FireTimer(QTimer* timer) {
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

} // namespace

class TForm1Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TAboutBox> aboutBox_;
    SeenBox seen_; // what the last box step read

    // One main window per case, created as the application object creates it: the form first,
    // then its creation handler inside the error guard. False when an error ended the handler.
    bool CreateForm() {
        form_ = std::make_unique<TForm1>();
        Form1 = form_.get();
        return Guard([&] { form_->FormCreate(); });
    }

    TForm1& Form() { return *form_; }

    void ShowForm() {
        Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
    }

    // Opens a drop-down menu the way a user does: a click on its title in the menu bar.
    void OpenMenu(QMenu* menu) {
        QMenuBar* bar = Form().MainMenu1;
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
    }

    void ChooseFromMenu(QMenu* menu, QAction* item) {
        OpenMenu(menu);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QTRY_VERIFY(!menu->isVisible());
    }

    // The window with an open drop-down menu, as it stands on the screen.
    QImage WindowWithMenu(QMenu* menu) {
        const QRect window(Form().mapToGlobal(QPoint(0, 0)), Form().size());
        const QRect popup = menu->geometry();
        const QRect all = window.united(popup);
        QImage shot(all.size(), QImage::Format_RGB32);
        shot.fill(Qt::darkGray);
        QPainter painter(&shot);
        painter.drawPixmap(window.topLeft() - all.topLeft(), Form().grab());
        painter.drawPixmap(popup.topLeft() - all.topLeft(), menu->grab());
        return shot;
    }

    // A program of the suite as a small script that records each start and its arguments.
    void InstallProgram(const std::string& name) {
        const std::string marker = dir_->Path(name + ".ran");
        WriteFile(dir_->Path(name), "#!/bin/sh\necho \"$#\" >> '" + marker + "'\n");
        QCOMPARE(chmod(dir_->Path(name).c_str(), 0755), 0);
    }

    int StartsOf(const std::string& name) {
        const std::string log = ReadFile(dir_->Path(name + ".ran"));
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }

private slots:
    void initTestCase() {
        SetDateSourceForTesting(&TestDateSource);
        aboutBox_ = std::make_unique<TAboutBox>();
        AboutBox = aboutBox_.get();
    }

    void cleanupTestCase() {
        AboutBox = nullptr;
        aboutBox_.reset();
        SetDateSourceForTesting(nullptr);
    }

    void init() {
        dir_ = std::make_unique<TempDir>();
        ExeDir = dir_->Dos();
        DataDir.Clear();
        PlayerName.Clear();
        CurYear = CurMonth = CurDay = CurDayOfWeek = 0;
        SetTestDate(2024, 3, 5);
    }

    void cleanup() {
        form_.reset();
        Form1 = nullptr;
        dir_.reset();
    }

    void menuTree_readsAsListed() {
        QVERIFY(CreateForm());
        ShowForm();
        QCOMPARE(ItemsOnScreen(Form().MainMenu1, true),
                 QStringList({"Работа", "Справочники", "Настройка", "?"}));
        QCOMPARE(Form().N3->menu(), nullptr);

        struct Drop {
            QMenu* Menu;
            QStringList Items;
        };
        const Drop drops[] = {
            {Form().N1,
             {"Список  по исполнителям", "-", "Фильтрация", "-", "Выходные формы (принтер,экран)"}},
            {Form().N10, {"\"Стили\"", "\"Темпы\"", "\"Языки\"", "\"Вокалы\""}},
            {Form().N2, {"Список обработчиков", "-", "INI-файл"}},
        };
        for (const Drop& drop : drops) {
            OpenMenu(drop.Menu);
            QCOMPARE(ItemsOnScreen(drop.Menu, false), drop.Items);
            QVERIFY(
                SaveScreenshot(WindowWithMenu(drop.Menu), "mainmenu-" + drop.Menu->objectName()));
            drop.Menu->close();
            QTRY_VERIFY(!drop.Menu->isVisible());
        }

        // The hidden items are in the tree, where the form description puts them, and no more.
        QVERIFY(Form().N1->actions().contains(Form().N7));
        QVERIFY(Form().N1->actions().contains(Form().N8));
        QVERIFY(Form().N2->actions().contains(Form().N9));
        for (QAction* hidden : {Form().N7, Form().N8, Form().N9}) {
            QVERIFY(!hidden->isVisible());
        }
        for (QAction* separator : {Form().N15, Form().N17, Form().N5}) {
            QVERIFY(separator->isSeparator());
        }

        // No item has a shortcut, an access letter, a check mark or a disabled state; and the
        // captions are still as written after the menus have been on screen, so nothing added
        // access letters to them on the way.
        QList<QAction*> items = Form().MainMenu1->actions();
        for (QMenu* menu : {Form().N1, Form().N10, Form().N2}) {
            items += menu->actions();
        }
        QCOMPARE(items.size(), 4 + 7 + 4 + 4);
        for (QAction* action : items) {
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
            QVERIFY2(!action->text().contains('&'), qPrintable(action->text()));
            QVERIFY(!action->isCheckable());
            // Qt disables what it hides; the hidden items never reach the user anyway.
            QVERIFY(action->isEnabled() || !action->isVisible());
        }
        QCOMPARE(Form().N6->text(), QStringLiteral("Список  по исполнителям"));
    }

    void questionMark_opensTheAboutBoxAtTheFirstClick() {
        QVERIFY(CreateForm());
        ShowForm();
        const ModalScript about({When(aboutBox_.get(), [this] { aboutBox_->done(1); })});
        QMenuBar* bar = Form().MainMenu1;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Form().N3).center());
        QTRY_VERIFY(about.Done());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    void window_hasItsFixedLayout() {
        QVERIFY(CreateForm());
        ShowForm();
        TForm1& form = Form();
        QCOMPARE(ScreenScale(), 1.0);
        QCOMPARE(form.windowTitle(), QStringLiteral("Lorvane (главное меню)"));
        // The icon is the native window's, which the window manager reads.
        QVERIFY(form.windowHandle() != nullptr);
        QCOMPARE(
            form.windowHandle()
                ->icon()
                .pixmap(QSize(32, 32), 1.0)
                .toImage()
                .convertToFormat(QImage::Format_ARGB32),
            QImage(QStringLiteral(":/assets/MainIcon.ico")).convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(form.font().pixelSize(), 13);

        const QRect client = form.centralWidget()->geometry();
        QCOMPARE(client.size(), QSize(427, 252));
        QCOMPARE(client.left(), 0);
        QCOMPARE(client.top(), form.MainMenu1->geometry().bottom() + 1);
        QCOMPARE(form.height(), client.bottom() + 1);
        QCOMPARE(form.width(), 427);
        QCOMPARE(form.Panel1->geometry(), QRect(0, 0, 427, 252));
        QCOMPARE(form.Panel1->BevelOuter(), TPanel::bvLowered);
        QCOMPARE(form.Panel1->BevelInner(), TPanel::bvNone);
        QCOMPARE(form.Image1->parentWidget(), form.Panel1);
        QCOMPARE(form.Image1->geometry(), QRect(1, 1, 425, 250));
        QVERIFY(form.Image1->Stretch());

        // Fixed single frame with system menu and minimise box, no maximise box; asking for
        // another size changes nothing.
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        const QSize size = form.size();
        form.resize(800, 600);
        QCoreApplication::processEvents();
        QCOMPARE(form.size(), size);

        // The bevel as drawn: dark at the top and left, light at the bottom and right, one pixel.
        const QImage panel = form.Panel1->grab().toImage();
        const QPalette palette = form.Panel1->palette();
        QCOMPARE(panel.pixel(200, 0), palette.color(QPalette::Dark).rgb());
        QCOMPARE(panel.pixel(0, 100), palette.color(QPalette::Dark).rgb());
        QCOMPARE(panel.pixel(200, 251), palette.color(QPalette::Light).rgb());
        QCOMPARE(panel.pixel(426, 100), palette.color(QPalette::Light).rgb());

        QCOMPARE(form.Timer1->interval(), 2000);
        QVERIFY(SaveScreenshot(&form, QStringLiteral("mainmenu-builtin-picture")));
    }

    void launchCommands_startTheirProgramsFromTheProgramDirectory_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("program");
        for (const LaunchCommand& command : LaunchCommands) {
            QTest::newRow(std::string(command.Handler).c_str())
                << QString::fromLatin1(command.Item) << QString::fromLatin1(command.ProgramFile);
        }
    }

    void launchCommands_startTheirProgramsFromTheProgramDirectory() {
        QFETCH(QString, item);
        QFETCH(QString, program);
        QVERIFY(CreateForm());
        ShowForm();
        const std::string name = program.toStdString();
        InstallProgram(name);
        auto* action = Form().findChild<QAction*>(item);
        QVERIFY(action != nullptr);
        QMenu* dropDown = nullptr;
        for (QMenu* menu : Form().findChildren<QMenu*>()) {
            if (menu->actions().contains(action)) {
                dropDown = menu;
            }
        }
        QVERIFY(dropDown != nullptr);

        // Chosen twice, the program starts twice, each time without arguments, and no box shows.
        ModalScript boxes;
        boxes.CloseEveryBox();
        ChooseFromMenu(dropDown, action);
        ChooseFromMenu(dropDown, action);
        QTRY_COMPARE(StartsOf(name), 2);
        QCOMPARE(ReadFile(dir_->Path(name + ".ran")), std::string("0\n0\n"));
        QCOMPARE(boxes.BoxesSeen(), 0);
        QVERIFY(Form().isVisible());
    }

    // A program directory as long as start-up lets it be: every program file still fits whole
    // behind it, so each command starts its own program and not one of a name cut short.
    void launchCommands_startFromTheLongestProgramDirectory_data() {
        launchCommands_startTheirProgramsFromTheProgramDirectory_data();
    }

    void launchCommands_startFromTheLongestProgramDirectory() {
        QFETCH(QString, item);
        QFETCH(QString, program);
        const std::size_t length = ShortString::MaxLength - LongestFileName();
        std::string dos = dir_->Dos().Str();
        std::string host = dir_->Host();
        while (dos.size() < length) {
            const std::size_t remaining = length - dos.size();
            const std::string name(remaining > 101 ? 99 : remaining - 1, 'D');
            dos += name + "\\";
            host += "/" + name;
            QCOMPARE(mkdir(host.c_str(), 0700), 0);
        }
        QCOMPARE(dos.size(), length);
        const std::string name = program.toStdString();
        const std::string marker = dir_->Path(name + ".ran");
        WriteFile(host + "/" + name, "#!/bin/sh\necho \"$#\" >> '" + marker + "'\n");
        QCOMPARE(chmod((host + "/" + name).c_str(), 0755), 0);

        QVERIFY(CreateForm());
        ExeDir = ShortString(dos);
        ModalScript boxes;
        boxes.CloseEveryBox();
        QVERIFY(QMetaObject::invokeMethod(Form().findChild<QAction*>(item), "trigger"));
        QTRY_COMPARE(StartsOf(name), 1);
        QCOMPARE(boxes.BoxesSeen(), 0);
    }

    void launchCommand_missingProgram_showsTheStartErrorAndStaysUsable() {
        QVERIFY(CreateForm());
        ShowForm();
        const ModalScript script({CloseBox(seen_)});
        ChooseFromMenu(Form().N1, Form().N16);
        QTRY_VERIFY(seen_.Shown);
        QCOMPARE(seen_.Caption, QStringLiteral("Error"));
        QCOMPARE(seen_.Icon, int(QMessageBox::Critical));
        QCOMPARE(seen_.Text, QStringLiteral("ОШИБКА ЗАПУСКА : ") + ProgramFile("Sieve.exe") +
                                 QStringLiteral("  (КодОшибки=2)"));
        QVERIFY(Form().isVisible());

        InstallProgram("Sieve.exe");
        ChooseFromMenu(Form().N1, Form().N16);
        QTRY_COMPARE(StartsOf("Sieve.exe"), 1);
    }

    void dayPicture_andReminder_followTheDate_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("pictureFile"); // empty: none in the program directory
        QTest::addColumn<bool>("dayPictureShown");
        QTest::addColumn<bool>("reminder");
        QTest::newRow("5 March, S05.BMP") << 3 << 5 << "S05.BMP" << true << false;
        QTest::newRow("5 March, no picture") << 3 << 5 << "" << false << false;
        QTest::newRow("5 March, only S5.BMP") << 3 << 5 << "S5.BMP" << false << false;
        QTest::newRow("5 March, s05.bmp") << 3 << 5 << "s05.bmp" << true << false;
        // The last day with a leading zero and the first without one.
        QTest::newRow("9 May, S09.BMP") << 5 << 9 << "S09.BMP" << true << false;
        QTest::newRow("10 May, S10.BMP") << 5 << 10 << "S10.BMP" << true << false;
        QTest::newRow("12 May, S12.BMP") << 5 << 12 << "S12.BMP" << true << false;
        QTest::newRow("26 January, S26.BMP") << 1 << 26 << "S26.BMP" << false << false;
        QTest::newRow("26 December, S26.BMP") << 12 << 26 << "S26.BMP" << false << false;
        QTest::newRow("24 November") << 11 << 24 << "S24.BMP" << true << false;
        QTest::newRow("25 November, S25.BMP") << 11 << 25 << "S25.BMP" << true << true;
        QTest::newRow("25 November, no picture") << 11 << 25 << "" << false << true;
        QTest::newRow("26 November, S26.BMP") << 11 << 26 << "S26.BMP" << true << true;
        QTest::newRow("27 November") << 11 << 27 << "" << false << false;
        QTest::newRow("25 December") << 12 << 25 << "" << false << false;
    }

    void dayPicture_andReminder_followTheDate() {
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, pictureFile);
        QFETCH(bool, dayPictureShown);
        QFETCH(bool, reminder);
        SetTestDate(2024, month, day);
        const QImage dayPicture = TwoHalves(40, 30);
        if (!pictureFile.isEmpty()) {
            QVERIFY(dayPicture.save(QString::fromStdString(dir_->Path(pictureFile.toStdString())),
                                    "BMP"));
        }

        QVERIFY(CreateForm());
        QCOMPARE(int(CurYear), 2024);
        QCOMPARE(int(CurMonth), month);
        QCOMPARE(int(CurDay), day);
        QCOMPARE(int(CurDayOfWeek), QDate(2024, month, day).dayOfWeek() % 7);

        const QImage expected =
            dayPictureShown ? dayPicture : QImage(QStringLiteral(":/assets/Picture.bmp"));
        QVERIFY(!expected.isNull());
        QCOMPARE(Form().Image1->Picture().convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));

        ShowForm();
        if (dayPictureShown) {
            // Stretched to the whole control, the aspect not kept: the halves meet in the middle.
            const QImage drawn = Form().Image1->grab().toImage();
            QCOMPARE(drawn.size(), QSize(425, 250));
            QCOMPARE(drawn.pixel(5, 5), QColor(Qt::red).rgb());
            QCOMPARE(drawn.pixel(205, 245), QColor(Qt::red).rgb());
            QCOMPARE(drawn.pixel(220, 5), QColor(Qt::blue).rgb());
            QCOMPARE(drawn.pixel(420, 245), QColor(Qt::blue).rgb());
            if (month == 3) {
                QVERIFY(SaveScreenshot(&Form(), QStringLiteral("mainmenu-day-picture")));
            }
        }

        // The timer is armed with the form's interval; its one event shows the reminder on its
        // days, and leaves the timer off for good.
        QVERIFY(Form().Timer1->isActive());
        QCOMPARE(Form().Timer1->interval(), 2000);
        if (reminder) {
            const ModalScript script({CloseBox(seen_)});
            FireTimer(Form().Timer1);
            QVERIFY(seen_.Shown);
            QCOMPARE(seen_.Text, Screen(Texts::BirthdayReminder()));
            QCOMPARE(seen_.Caption, QCoreApplication::applicationFilePath().section('/', -1));
            QCOMPARE(seen_.Icon, int(QMessageBox::NoIcon));
        } else {
            ModalScript boxes;
            boxes.CloseEveryBox();
            FireTimer(Form().Timer1);
            QCOMPARE(boxes.BoxesSeen(), 0);
        }
        QVERIFY(!Form().Timer1->isActive());
    }

    void reminder_comesAboutTwoSecondsAfterTheStart_once() {
        SetTestDate(2024, 11, 25);
        // Armed before the window is made: a box that its creation raised instead is read and
        // closed, and fails the test, rather than holding it in the box's loop for good.
        ModalScript script({CloseBox(seen_)});
        script.CloseEveryBox();
        QVERIFY(CreateForm());
        QElapsedTimer sinceArmed;
        sinceArmed.start();
        ShowForm();
        QTRY_VERIFY_WITH_TIMEOUT(seen_.Shown, 5000);
        QVERIFY2(sinceArmed.elapsed() >= 1900, qPrintable(QString::number(sinceArmed.elapsed())));
        QCOMPARE(seen_.Text, Screen(Texts::BirthdayReminder()));
        QVERIFY(!Form().Timer1->isActive());

        QTest::qWait(2500);
        QCOMPARE(script.BoxesSeen(), 1);
    }

    void mousePressOnThePicture_showsTheCopyrightFor_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("keys");
        QTest::addColumn<bool>("box");
        QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers() << true;
        QTest::newRow("right with Shift")
            << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("left with Ctrl")
            << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("middle with Ctrl")
            << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("left with Ctrl and Alt")
            << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
            << true;
        QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers() << false;
        QTest::newRow("middle") << Qt::MiddleButton << Qt::KeyboardModifiers() << false;
        QTest::newRow("left with Shift")
            << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("left with Alt")
            << Qt::LeftButton << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    }

    void mousePressOnThePicture_showsTheCopyrightFor() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, keys);
        QFETCH(bool, box);
        QVERIFY(CreateForm());
        ShowForm();
        const QPoint at(300, 40);
        if (box) {
            const ModalScript script({CloseBox(seen_)});
            QTest::mousePress(Form().Image1, button, keys, at);
            QVERIFY(seen_.Shown);
            QCOMPARE(seen_.Caption, QStringLiteral("Information"));
            QCOMPARE(seen_.Icon, int(QMessageBox::Information));
            QCOMPARE(seen_.Text, Screen(Texts::CopyrightNotice()));
        } else {
            ModalScript boxes;
            boxes.CloseEveryBox();
            QTest::mousePress(Form().Image1, button, keys, at);
            QCOMPARE(boxes.BoxesSeen(), 0);
        }
        QTest::mouseRelease(Form().Image1, button, keys, at);
    }

    void soundCues_playToTheirEndAtTheirEvents_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("greeting") << "hello.wav";
        QTest::newRow("farewell") << "goodby.wav";
        QTest::newRow("copyright") << "Im1.wav";
        QTest::newRow("about") << "Yes1.wav";
    }

    // A cue plays synchronously, so the event that plays it lasts about as long as the sound.
    void soundCues_playToTheirEndAtTheirEvents() {
        QFETCH(QString, file);
        constexpr int Length = 600;
        WriteFile(dir_->Path(file.toStdString()), Tone(Length));
        QElapsedTimer event;
        event.start();
        QVERIFY(CreateForm());
        const qint64 creation = event.elapsed();
        if (file == "hello.wav") {
            QVERIFY2(creation >= Length * 3 / 4, qPrintable(QString::number(creation)));
            return;
        }
        ShowForm();
        event.restart();
        if (file == "goodby.wav") {
            QVERIFY(Form().close());
            QVERIFY(!Form().isVisible());
        } else if (file == "Im1.wav") {
            const ModalScript script({CloseBox(seen_)});
            QTest::mousePress(Form().Image1, Qt::RightButton, {}, QPoint(10, 10));
            QVERIFY(seen_.Shown);
        } else {
            const ModalScript about({When(aboutBox_.get(), [this] { aboutBox_->done(1); })});
            Form().N3->trigger();
            QVERIFY(about.Done());
        }
        QVERIFY2(event.elapsed() >= Length * 3 / 4, qPrintable(QString::number(event.elapsed())));
    }

    void creation_makesTheDataDirectories_keepingExistingOnes() {
        QVERIFY(QDir().mkpath(QString::fromStdString(dir_->Path("MIDI"))));
        WriteFile(dir_->Path("MIDI/song.mid"), "MThd");
        QVERIFY(CreateForm());
        for (const char* name : {"MIDI", "PHOTO", "TEXT"}) {
            QVERIFY2(IsDirectory(dir_->Path(name)), name);
        }
        QCOMPARE(ReadFile(dir_->Path("MIDI/song.mid")), std::string("MThd"));
        QVERIFY(IsRegularFile(dir_->Path(SettingsFileName)));
    }

    void creation_writeProtectedSettings_stopsAfterTheErrorBox() {
        WriteFile(dir_->Path(SettingsFileName), "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n");
        QCOMPARE(chmod(dir_->Path(SettingsFileName).c_str(), 0444), 0);
        TwoHalves(40, 30).save(QString::fromStdString(dir_->Path("S05.BMP")), "BMP");
        WriteFile(dir_->Path("hello.wav"), Tone(LongGreeting));

        const ModalScript script({CloseBox(seen_)});
        QElapsedTimer creation;
        creation.start();
        QVERIFY(!CreateForm());
        QVERIFY(seen_.Shown);
        QCOMPARE(seen_.Caption, Screen(Texts::ApplicationTitle()));
        QCOMPARE(seen_.Icon, int(QMessageBox::Critical));
        QCOMPARE(seen_.Text,
                 QStringLiteral("Unable to write to ") + ProgramFile(SettingsFileName) + '.');

        QCOMPARE(int(CurYear), 0);
        QCOMPARE(int(CurMonth), 0);
        QCOMPARE(int(CurDay), 0);
        for (const char* name : {"MIDI", "PHOTO", "TEXT"}) {
            QVERIFY2(!std::filesystem::exists(dir_->Path(name)), name);
        }
        QCOMPARE(Form().Image1->Picture(), QImage(QStringLiteral(":/assets/Picture.bmp")));
        QVERIFY(!Form().Timer1->isActive());
        QVERIFY2(creation.elapsed() < LongGreeting / 2, "the greeting played");
    }

    void creation_dayPictureNotABitmap_keepsTheBuiltInPicture() {
        WriteFile(dir_->Path("S05.BMP"), "this is not a picture");
        WriteFile(dir_->Path("hello.wav"), Tone(LongGreeting));
        const ModalScript script({CloseBox(seen_)});
        QElapsedTimer creation;
        creation.start();
        QVERIFY(!CreateForm());
        QVERIFY(seen_.Shown);
        QCOMPARE(seen_.Caption, Screen(Texts::ApplicationTitle()));
        QCOMPARE(seen_.Text, QStringLiteral("Bitmap image is not valid."));

        // The steps before the picture ran; the greeting and the timer did not.
        QCOMPARE(int(CurDay), 5);
        QVERIFY(IsDirectory(dir_->Path("TEXT")));
        QCOMPARE(Form().Image1->Picture(), QImage(QStringLiteral(":/assets/Picture.bmp")));
        QVERIFY(!Form().Timer1->isActive());
        QVERIFY2(creation.elapsed() < LongGreeting / 2, "the greeting played");
    }

    // Run last: the window made here is the application's main window until the program ends.
    void closingBeforeTheTimer_endsTheRunWithoutReminder() {
        SetTestDate(2024, 11, 25);
        QVERIFY(Application->MainForm() == nullptr);
        Application->CreateForm(Form1, &TForm1::FormCreate);
        QPointer<TForm1> main = Form1;
        QVERIFY(Application->MainForm() == main);
        QVERIFY(main->Timer1->isActive());
        QVERIFY(!main->isVisible());

        bool shownByLoop = false;
        QTimer::singleShot(300, main, [&] {
            shownByLoop = main->isVisible();
            main->close();
        });
        ModalScript boxes;
        boxes.CloseEveryBox();
        Application->Run();
        QVERIFY(shownByLoop);
        QVERIFY(!main->isVisible());
        QCOMPARE(boxes.BoxesSeen(), 0);
        // The program would end here; stop what it would not live to see.
        main->Timer1->stop();
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.SetTitle(Texts::ApplicationTitle());
    TForm1Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "TForm1Test.moc"
