// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "About.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <memory>

#include "Application.h"
#include "BitBtn.h"
#include "Forms.h"
#include "GuiTools.h"
#include "Image.h"
#include "Label.h"
#include "MessageDialogs.h"
#include "ModalScript.h"
#include "Panel.h"
#include "ScreenText.h"
#include "Texts.h"

class AboutTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TAboutBox> box;
    ModalScript watch;

    QList<TLabel*> Labels() const {
        return {box->ProductName, box->Version, box->Copyright,
                box->Comments,    box->Label1,  box->Label2};
    }

    // The figures are twice those of the form description, such as 345 by 241 becoming 690 by 482.
    // A failed comparison leaves just this helper, so callers make it their last statement.
    void CompareTwiceTheSize() {
        QCOMPARE(box->size(), QSize(690, 482));
        QCOMPARE(box->Panel1->geometry(), QRect(16, 16, 658, 370));
        QCOMPARE(box->OKButton->geometry(), QRect(270, 404, 154, 54));
        QCOMPARE(box->OKButton->font().pixelSize(), 22);
        QCOMPARE(box->Comments->geometry(), QRect(16, 224, 626, 130));
        QCOMPARE(box->Label1->font().pixelSize(), 26);
        QCOMPARE(box->Label2->pos(), QPoint(18, 178));
        // A line of text at twice the font size need not be exactly twice as wide, so these labels
        // are measured with their own font instead.
        for (TLabel* label : {box->ProductName, box->Label1}) {
            const QFontMetrics metrics(label->font());
            QCOMPARE(label->size(),
                     QSize(metrics.horizontalAdvance(label->Caption()), metrics.height()));
        }
    }

private slots:
    // Runs before each test function and before each data row, so a box that was moved, scaled or
    // closed does not reach the next one.
    void init() {
        box = std::make_unique<TAboutBox>();
        watch.Reset();
    }

    void cleanup() {
        // Checked here, after the function's own checks, because a step that never ran leaves no
        // other trace. When it fails, the reset below is passed over and the next init replaces
        // the box.
        QVERIFY2(!watch.TimedOut(), "a box step never came");
        box.reset();
    }

    void formDescription() {
        QCOMPARE(box->windowTitle(), QStringLiteral("Краткая информация"));
        QCOMPARE(box->size(), QSize(345, 241));
        QCOMPARE(box->minimumSize(), box->maximumSize());
        QVERIFY(
            !(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        QCOMPARE(box->Panel1->geometry(), QRect(8, 8, 329, 185));
        QCOMPARE(box->Panel1->BevelOuter(), TPanel::bvLowered);
        QCOMPARE(box->Panel1->BevelInner(), TPanel::bvRaised);
        QCOMPARE(box->OKButton->geometry(), QRect(135, 202, 77, 27));
        QCOMPARE(box->ProgramIcon->geometry(), QRect(8, 8, 65, 57));
        QVERIFY(box->ProgramIcon->Stretch());
        QCOMPARE(box->ProgramIcon->Picture().size(), QSize(32, 32));

        QCOMPARE(box->OKButton->Kind(), TBitBtn::bkOK);
        QCOMPARE(box->OKButton->text(), QStringLiteral("OK"));
        QVERIFY(box->OKButton->isDefault());
        QVERIFY(!box->OKButton->Cancel());
        QCOMPARE(box->OKButton->Margin(), 2);
        QCOMPARE(box->OKButton->Spacing(), -1);
        QCOMPARE(box->OKButton->font().pixelSize(), 11);
        QVERIFY(box->OKButton->font().bold());
        QCOMPARE(box->OKButton->palette().color(QPalette::ButtonText), QColor(Qt::black));

        // The build's maintainer (contactLine), or a line that says there is none.
        const QString address = QStringLiteral(LORVANE_CONTACT_ADDRESS);
        const QString name = QStringLiteral(LORVANE_CONTACT_NAME);
        const QString contact = box->Label1->Caption();
        QVERIFY2(address.isEmpty() ? contact == QStringLiteral("E-mail: не указан")
                                   : contact == QStringLiteral("E-mail: ") + address ||
                                         contact == QStringLiteral("Сборка: ") + name ||
                                         contact == QStringLiteral("E-mail: см. сведения о пакете"),
                 qPrintable(contact));
        QCOMPARE(box->Label2->Caption(), box->Label1->Caption());
        QCOMPARE(box->ProductName->Caption(), QStringLiteral("Lorvane"));
        QCOMPARE(box->Version->Caption(), QStringLiteral("Версия  1.01  от  02.11.98"));
        QCOMPARE(box->Copyright->Caption(), FileTextToScreen(Texts::CopyrightNotice().View()));
        QCOMPARE(box->Comments->Caption(),
                 QStringLiteral("Программа использует средства BDE (IDAPI) в процессе работы с "
                                "Базой Данных. Для импорта MIDI-файлов можно использовать Drag "
                                "and Drop."));
        for (TLabel* label : Labels()) {
            QCOMPARE(label->parentWidget(), static_cast<QWidget*>(box->Panel1));
        }
    }

    // Each row feeds one run of labels(). The columns are fetched there by these names and types,
    // so both functions must change together.
    void labels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<int>("fontHeight");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("transparent");
        const QColor black(Qt::black);
        const QColor gray(128, 128, 128);
        QTest::newRow("ProductName")
            << "ProductName" << QPoint(88, 16) << 11 << true << black << false;
        QTest::newRow("Version") << "Version" << QPoint(88, 40) << 11 << true << black << false;
        QTest::newRow("Copyright") << "Copyright" << QPoint(8, 72) << 11 << true << black << false;
        QTest::newRow("Comments") << "Comments" << QPoint(8, 112) << 11 << true << black << false;
        // Label1 has no font of its own: it shows the window's, the window text colour included.
        // System, regular or bold, is one weight (see About.cpp).
        QTest::newRow("Label1") << "Label1" << QPoint(8, 88) << 13 << true
                                << QGuiApplication::palette().color(QPalette::WindowText) << false;
        // One pixel right of and below Label1, grey and transparent, so that the dark copy shows
        // through around it.
        QTest::newRow("Label2") << "Label2" << QPoint(9, 89) << 13 << true << gray << true;
    }

    void labels() {
        QFETCH(QString, name);
        QFETCH(QPoint, position);
        QFETCH(int, fontHeight);
        QFETCH(bool, bold);
        QFETCH(QColor, color);
        QFETCH(bool, transparent);
        // The lookup goes by object name, so the label must carry the name given in the row.
        auto* label = box->findChild<TLabel*>(name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->pos(), position);
        QCOMPARE(label->font().pixelSize(), fontHeight);
        QCOMPARE(label->font().bold(), bold);
        QCOMPARE(label->palette().color(QPalette::WindowText), color);
        QCOMPARE(label->Transparent(), transparent);
        // Qt sets this attribute on a widget that was given a font of its own; Label1 must lack
        // it, as it takes its font from its parent.
        QCOMPARE(label->testAttribute(Qt::WA_SetFont), name != "Label1");
        if (name == "Comments") {
            QVERIFY(!label->AutoSize());
            QVERIFY(label->WordWrap());
            QCOMPARE(label->Alignment(), Qt::AlignHCenter);
            QCOMPARE(label->size(), QSize(313, 65));
            // The given text fits: its wrapped lines end above the bottom edge.
            const QRect text = label->fontMetrics().boundingRect(
                QRect(0, 0, 313, 0), Qt::AlignHCenter | Qt::TextWordWrap, label->Caption());
            QVERIFY(text.height() <= 65);
            // More than one line high, so the text really wraps; with the check above, the label's
            // fixed height is both needed and enough.
            QVERIFY(text.height() > label->fontMetrics().height());
        } else {
            // AutoSize: exactly one line of the text in the label's font.
            QVERIFY(label->AutoSize());
            const QFontMetrics metrics(label->font());
            QCOMPARE(label->size(),
                     QSize(metrics.horizontalAdvance(label->Caption()), metrics.height()));
        }
    }

    // The contact line is one line in the window's font inside the panel, both copies alike:
    // the address whole where it fits, else the name of whoever answers for the build, else
    // where their address is; and that none was given where none was.
    void contactLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << QString() << QString() << QStringLiteral("E-mail: не указан");
        QTest::newRow("address") << QStringLiteral("Jane Doe") << QStringLiteral("jane@debian.org")
                                 << QStringLiteral("E-mail: jane@debian.org");
        QTest::newRow("long address")
            << QStringLiteral("Seed 1101a6ad maintainers")
            << QStringLiteral("maintainers@users.noreply.c-seed-1101a6ad.example")
            << QStringLiteral("Сборка: Seed 1101a6ad maintainers");
        QTest::newRow("long name and address")
            << QStringLiteral("The Lorvane packaging team of the Debian Multimedia Maintainers")
            << QStringLiteral("maintainers@users.noreply.c-seed-1101a6ad.example")
            << QStringLiteral("E-mail: см. сведения о пакете");
        QTest::newRow("long address, no name")
            << QString() << QStringLiteral("maintainers@users.noreply.c-seed-1101a6ad.example")
            << QStringLiteral("E-mail: см. сведения о пакете");
    }

    void contactLine() {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, line);
        TAboutBox own;
        own.ShowContact(name, address);
        const int right = own.Panel1->width() - own.Label1->x();
        for (TLabel* label : {own.Label1, own.Label2}) {
            QCOMPARE(label->Caption(), line);
            QCOMPARE(label->font(), own.font());
            QVERIFY2(label->geometry().right() < right,
                     qPrintable(QStringLiteral("%1 ends at %2 of %3")
                                    .arg(label->objectName())
                                    .arg(label->geometry().right())
                                    .arg(right)));
        }
    }

    void reliefShowsBothCopiesOfTheContactLine() {
        box->show();
        // The grab includes the child labels and uses the panel's coordinates, so label geometry
        // can index the image directly.
        const QImage panel = box->Panel1->grab().toImage();
        box->hide();
        // Both labels together: with equal sizes and an offset of (1, 1) the area is one pixel
        // wider and higher than either.
        const QRect area = box->Label1->geometry().united(box->Label2->geometry());
        // Taken three pixels right of the labels, where the panel shows its bare ground.
        const QColor face = panel.pixelColor(area.right() + 3, area.top());
        // Each channel may be up to 15 away from 128, so that slightly blended pixels of the grey
        // text still count.
        const auto isGray = [&](const QColor& c) {
            return qAbs(c.red() - 128) < 16 && qAbs(c.green() - 128) < 16 &&
                   qAbs(c.blue() - 128) < 16;
        };
        int dark = 0;
        int gray = 0;
        int ground = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = panel.pixelColor(x, y);
                // The three counts are separate tests, and a pixel of an in-between shade adds to
                // none of them.
                dark += c.lightness() < 60 ? 1 : 0;
                gray += isGray(c) ? 1 : 0;
                ground += c == face ? 1 : 0;
            }
        }
        // The grey copy lies on top (an opaque one would hide the dark copy, an earlier one be
        // hidden by it), the dark copy shows along its edges, and the opaque label's ground is
        // the panel's own colour. The copies lie one pixel apart along the whole line only when
        // both have the same extent.
        const QString counts = QStringLiteral("dark %1, grey %2").arg(dark).arg(gray);
        QVERIFY2(gray > 150 && dark > 30, qPrintable(counts));
        // Thin text leaves more than half of the area in the panel's colour; a label ground of
        // another shade would fail this.
        QVERIFY(ground > area.width() * area.height() / 2);
        QCOMPARE(box->Label2->size(), box->Label1->size());
        QCOMPARE(box->Label2->pos() - box->Label1->pos(), QPoint(1, 1));
        // Among sibling widgets the later child is drawn on top, so the order of the list is the
        // order of the relief.
        QVERIFY(box->Panel1->children().indexOf(box->Label2) >
                box->Panel1->children().indexOf(box->Label1));
        // Label2 begins one pixel further in, so this corner belongs to Label1 alone and shows its
        // opaque ground.
        QCOMPARE(panel.pixelColor(box->Label1->geometry().topLeft()), face);
    }

    // The OK button's glyph stands beside its caption: the button's left part is not all face,
    // whose shade changes from row to row and is taken at each row's right end.
    void okButtonDrawsItsGlyph() {
        box->show();
        const QImage drawn = box->OKButton->grab().toImage();
        const QSize glyph = box->OKButton->iconSize();
        // With the Margin of 2 from the form description the search starts at column 4; the rows
        // are centred on the button's height.
        const int left = 2 + box->OKButton->Margin();
        const int top = (drawn.height() - glyph.height()) / 2;
        int marked = 0;
        for (int y = top; y < top + glyph.height(); ++y) {
            const QColor face = drawn.pixelColor(drawn.width() - 5, y);
            for (int x = left; x < left + glyph.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // A pixel counts as drawn when its lightness or its hue is clearly off the face
                // colour of the same row, so a light but coloured part of the glyph is found too.
                marked +=
                    qAbs(c.lightness() - face.lightness()) > 24 || qAbs(c.hue() - face.hue()) > 40
                        ? 1
                        : 0;
            }
        }
        // An eighth of the glyph's rectangle is enough: a glyph of 16 by 16 would need more than
        // 32 marked pixels of its 256.
        QVERIFY2(marked > glyph.width() * glyph.height() / 8, qPrintable(QString::number(marked)));
    }

    // Result 1 comes from the OK button, by key or mouse, and 2 from closing the window. The Esc
    // row ends in 2 because of the close that follows the key.
    void results_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << "enter" << 1;
        QTest::newRow("keypad Enter") << "keypad enter" << 1;
        QTest::newRow("mouse on OK") << "click" << 1;
        QTest::newRow("close command") << "close" << 2;
        QTest::newRow("Esc, then close") << "escape" << 2;
        QTest::newRow("Tab, then Enter") << "tab" << 1;
    }

    void results() {
        QFETCH(QString, action);
        QFETCH(int, result);
        bool openAfterKey = false;
        QWidget* focus = nullptr;
        // The step is queued before ShowModal and runs while that call waits. It captures locals
        // by reference, which is sound since ShowModal returns before they go out of scope.
        watch.Then(When(box.get(), [&] {
            focus = QApplication::focusWidget();
            if (action == "enter") {
                QTest::keyClick(focus, Qt::Key_Return);
            } else if (action == "keypad enter") {
                QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
            } else if (action == "click") {
                QTest::mouseClick(box->OKButton, Qt::LeftButton);
            } else if (action == "close") {
                box->close();
            } else if (action == "escape") {
                QTest::keyClick(focus, Qt::Key_Escape);
                // Read between the key and the close, as this is the moment that shows whether Esc
                // left the box open.
                openAfterKey = box->isVisible();
                box->close();
            } else if (action == "tab") {
                QTest::keyClick(focus, Qt::Key_Tab);
                // Focus is read again after Tab. The check below expects the OK button here as
                // well, so Tab has to lead back to it.
                focus = QApplication::focusWidget();
                QTest::keyClick(focus, Qt::Key_Return);
            }
        }));
        QCOMPARE(box->ShowModal(), result);
        // Compared after the box has closed; hiding it does not destroy it, so both pointers are
        // still valid.
        QCOMPARE(focus, static_cast<QWidget*>(box->OKButton));
        QVERIFY(!box->isVisible());
        if (action == "escape") {
            QVERIFY(openAfterKey);
        }
    }

    void onlyTheFirstShowingIsCentred() {
        QPoint first;
        QPoint moved;
        watch.Then(When(box.get(), [&] {
            first = box->frameGeometry().center();
            // The shift stands for a user dragging the box. The position is read back afterwards,
            // so the second showing is compared with where the box really went.
            box->move(box->pos() + QPoint(40, -30));
            moved = box->pos();
            box->OKButton->click();
        }));
        QCOMPARE(box->ShowModal(), 1);
        const QPoint centre = box->screen()->availableGeometry().center();
        // Up to two pixels in total are allowed, because halving odd sizes rounds the centre.
        QVERIFY2((first - centre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(first.x()).arg(first.y())));

        QPoint second;
        // The same box object is shown a second time; it must open where it was left and not
        // return to the centre.
        watch.Then(When(box.get(), [&] {
            second = box->pos();
            box->close();
        }));
        QCOMPARE(box->ShowModal(), 2);
        QCOMPARE(second, moved);
    }

    void formScalesInProportion() {
        // Scaling a finished box must give the same figures as making it on a screen of twice the
        // scale, so both tests share one comparison.
        ScaleForm(box.get(), 2.0);
        CompareTwiceTheSize();
    }

    // Run on a screen of 192 dpi only: the box takes the screen's scale as it is made.
    void formAtTwiceTheScale() {
        if (!qEnvironmentVariableIsSet("LORVANE_TEST_SCALE")) {
            QSKIP("runs in its own ctest entry, on a screen of 192 dpi");
        }
        // Confirms the screen first; otherwise a wrong scale would appear as a row of unrelated
        // size differences.
        QCOMPARE(ScreenScale(), 2.0);
        CompareTwiceTheSize();
    }

    // The application makes the box at the first use of its reference, once, and no sooner: a
    // start that never opens it pays nothing for it. (Static: the application forgets the
    // reference when it ends, after this function.)
    void madeAtTheFirstUseOfItsReference() {
        static FormReference<TAboutBox> reference;
        const qsizetype before = QApplication::topLevelWidgets().size();
        Application->CreateForm(reference);
        QCOMPARE(QApplication::topLevelWidgets().size(), before);
        QCOMPARE(reference.IfMade(), nullptr);
        TAboutBox* made = reference.Made();
        QVERIFY(made != nullptr);
        QCOMPARE(QApplication::topLevelWidgets().size(), before + 1);
        QCOMPARE(reference.Made(), made);
        QCOMPARE(QApplication::topLevelWidgets().size(), before + 1);
    }

    void timerFiresOverTheOpenBox() {
        // The first function opens the box and the second closes it. The helper answers with an
        // empty string on success and otherwise with the reason, which becomes the failure
        // message.
        const QString why = TimerBoxOverOpenWindow(
            box.get(), watch, [&] { QCOMPARE(box->ShowModal(), 1); },
            [&] { box->OKButton->click(); });
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void screenshot() {
        bool saved = false;
        watch.Then(When(box.get(), [&] {
            // The outcome is kept and checked after ShowModal, since a failing check inside the
            // step would leave it before the box is closed.
            saved = SaveScreenshot(box.get(), QStringLiteral("About"));
            box->close();
        }));
        QCOMPARE(box->ShowModal(), 2);
        QVERIFY(saved);
    }
};

int main(int argc, char** argv) {
    // Widgets need the application object, so it comes before the test; as locals go in reverse
    // order, the test and its box are destroyed first.
    TApplication application(argc, argv);
    application.SetTitle(Texts::ApplicationTitle());
    AboutTest test;
    // The return value is zero only when no test failed, and it becomes the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "AboutTest.moc"
