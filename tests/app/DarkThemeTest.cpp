// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The program's windows under a dark desktop theme: the desktop's palette is dark (as a dark
// platform theme leaves it, before the windows exist and again while they are open), with Qt's
// Fusion style, and the described black texts must still stand on a light ground.
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QStyleFactory>
#include <QTest>
#include <algorithm>
#include <vector>

#include "About.h"
#include "Application.h"
#include "BitBtn.h"
#include "GuiTools.h"
#include "Label.h"
#include "Memo.h"
#include "Panel.h"
#include "Setini.h"
#include "Settings.h"
#include "TForm1.h"
#include "Texts.h"

namespace {

QPalette DarkPalette(const QColor& ground) {
    QPalette dark(Qt::white, ground, ground.lighter(130), ground.darker(150), ground.darker(120),
                  Qt::white, ground.darker(130));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return dark;
}

// Why a rectangle of a picture does not read as dark text on a light ground, or nothing. The
// ground is what most of the rectangle shows, gradients of a button's face included.
QString Unreadable(const QImage& picture, const QRect& area) {
    std::vector<int> lightness;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            lightness.push_back(picture.pixelColor(x, y).lightness());
        }
    }
    std::sort(lightness.begin(), lightness.end());
    const int ground = lightness[lightness.size() / 2];
    const int darkest = lightness.front();
    if (ground < 200 || darkest > 60) {
        return QStringLiteral("ground lightness %1, darkest %2").arg(ground).arg(darkest);
    }
    return {};
}

} // namespace

class DarkThemeTest : public QObject {
    Q_OBJECT

private:
    // Each control's rectangle within its window, and whether its text reads there.
    void CheckReadable(QWidget* window, const QList<QWidget*>& controls, const QString& shot) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QImage picture = window->grab().toImage();
        QVERIFY(SaveScreenshot(picture, shot));
        window->hide();
        for (QWidget* control : controls) {
            const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
            const QString why = Unreadable(picture, area);
            QVERIFY2(why.isEmpty(), qPrintable(control->objectName() + QStringLiteral(": ") + why));
        }
    }

private slots:
    void initTestCase() {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(DarkPalette(QColor(53, 53, 53)));
    }

    void aboutBox_data() {
        QTest::addColumn<bool>("themeChangesWhileOpen");
        QTest::newRow("dark from the start") << false;
        QTest::newRow("turned dark while it runs") << true;
    }

    void aboutBox() {
        QFETCH(bool, themeChangesWhileOpen);
        TAboutBox box;
        if (themeChangesWhileOpen) {
            QApplication::setPalette(DarkPalette(QColor(30, 30, 40)));
        }
        CheckReadable(
            &box,
            {box.ProductName, box.Version, box.Copyright, box.Comments, box.Label1, box.OKButton},
            QStringLiteral("About-dark"));
        // The panel keeps the light face that the labels' ground is.
        QVERIFY(box.Panel1->palette().color(QPalette::Button).lightness() >= 200);
    }

    void settingsEditor() {
        TDlgSetINI editor;
        editor.Edit1->setText(QStringLiteral("Z:\\HOME\\ANN\\LORVANE\\") + SettingsFileName);
        editor.Memo1->SetText("[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n");
        CheckReadable(&editor,
                      {editor.Edit1, editor.Memo1->viewport(), editor.OKBtn, editor.CancelBtn},
                      QStringLiteral("Setini-dark"));
    }

    void mainWindowMenu() {
        TForm1 form;
        CheckReadable(&form, {form.MainMenu1}, QStringLiteral("TForm1-dark"));
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.SetTitle(Texts::ApplicationTitle());
    DarkThemeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DarkThemeTest.moc"
