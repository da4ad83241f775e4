// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Setini.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "Application.h"
#include "BitBtn.h"
#include "Encoding.h"
#include "ErrorGuard.h"
#include "Forms.h"
#include "GuiTools.h"
#include "Memo.h"
#include "MessageDialogs.h"
#include "ModalScript.h"
#include "ScreenText.h"
#include "Settings.h"
#include "SharedState.h"
#include "Sound.h"
#include "TempDir.h"
#include "Texts.h"

using namespace std::string_literals;

namespace {

// The bytes are copied by length, so a NUL inside the text survives, and a failed QCOMPARE can
// print both sides as byte arrays.
QByteArray Bytes(const std::string& s) {
    return QByteArray::fromStdString(s);
}

// Gives the characters that a name or message in the file encoding has on screen, so that it can
// be compared with a widget's text.
QString Screen(const ShortString& s) {
    return FileTextToScreen(s.View());
}

// Counts the showings of a window and closes every one at once: a dialog that must not open
// then cannot hang the test.
class RefuseShowing : public QObject {
public:
    int Count = 0;

protected:
    // The filter may only be installed on a QDialog, because the cast is not checked. The closing
    // is put off with a zero timer: the filter runs before the dialog has handled its own Show
    // event, and done() at that point would come before the showing is complete. With the dialog
    // as the timer's context, the call is dropped if the dialog is destroyed first.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ++Count;
            QTimer::singleShot(0, watched, [watched] { static_cast<QDialog*>(watched)->done(0); });
        }
        // False lets the event go on to the dialog, so the filter counts showings without changing
        // them.
        return false;
    }
};

} // namespace

// Tests the settings file editor through EditIniFile, with real files in a temporary directory.
// EditIniFile does not return until the dialog is finished, so a test first adds its steps to
// `watch`, then makes the call, then checks the result and the file. Steps copy what they see into
// local variables, and the checks come after the call: a failing QCOMPARE inside a step would
// leave only the lambda, with the dialog still open.
class SetiniTest : public QObject {
    Q_OBJECT

private:
    // Declared before the dialog, so that the dialog is destroyed first and the directory outlives
    // it.
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<TDlgSetINI> dialog;
    ModalScript watch;

    // The same settings file has two names. This one is for the test's own reading, writing and
    // chmod; DosFile is the one that error messages show.
    std::string HostFile() const { return dir->Path(SettingsFileName); }
    ShortString DosFile() const { return dir->Dos() + SettingsFileName; }
    QByteArray FileBytes() const { return Bytes(ReadFile(HostFile())); }

    // Each value is double its counterpart in formDescription: 359 x 310 becomes 718 x 620, the
    // memo's 8, 32, 337, 225 becomes 16, 64, 674, 450, and the font grows from 11 to 22 pixels. A
    // control that changes there has to change here too. Equal minimum and maximum sizes mean that
    // the window stays fixed after scaling.
    void CompareTwiceTheSize() {
        QCOMPARE(dialog->size(), QSize(718, 620));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->Memo1->geometry(), QRect(16, 64, 674, 450));
        QCOMPARE(dialog->OKBtn->geometry(), QRect(176, 536, 154, 54));
        QCOMPARE(dialog->Edit1->font().pixelSize(), 22);
    }

private slots:
    // Qt Test calls this before each test function, and again for each data row, so no row sees
    // the file, the edits or the focus that another one left.
    void init() {
        dir = std::make_unique<TempDir>();
        // ExeDir is a global that decides which settings file is edited. It is set anew each time
        // because nameBoxShowsTheNameAsItIs points it elsewhere.
        ExeDir = dir->Dos();
        dialog = std::make_unique<TDlgSetINI>();
        watch.Reset();
    }

    void cleanup() {
        // Checked here once for all tests: a step that did not come in time fails the test even if
        // its other checks happened to pass.
        QVERIFY2(!watch.TimedOut(), "a dialog step never came");
        dialog.reset();
        dir.reset();
    }

    void formDescription() {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Настройка INI-файла"));
        QCOMPARE(dialog->size(), QSize(359, 310));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QVERIFY(!(dialog->windowFlags() &
                  (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        // The positions are in unscaled pixels, relative to the dialog, so this test expects a
        // screen at scale 1.
        const std::pair<QWidget*, QRect> controls[] = {
            {dialog->OKBtn, {88, 268, 77, 27}},
            {dialog->CancelBtn, {180, 268, 77, 27}},
            {dialog->Memo1, {8, 32, 337, 225}},
            {dialog->Edit1, {8, 8, 337, 20}},
        };
        for (const auto& [control, geometry] : controls) {
            QCOMPARE(control->geometry(), geometry);
            QCOMPARE(control->font().pixelSize(), 11);
            QVERIFY(control->font().bold());
        }
        QCOMPARE(dialog->Memo1->palette().color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(dialog->OKBtn->palette().color(QPalette::ButtonText), QColor(Qt::black));

        QCOMPARE(dialog->OKBtn->text(), QStringLiteral("OK"));
        QVERIFY(dialog->OKBtn->isDefault());
        QVERIFY(!dialog->OKBtn->Cancel());
        // The modal results, 1 for OK and 2 for Cancel, are what a click ends the dialog with. The
        // keys test uses the same 2 when it closes the dialog by itself.
        QCOMPARE(dialog->OKBtn->ModalResult(), 1);
        QCOMPARE(dialog->CancelBtn->text(), QStringLiteral("Cancel"));
        QVERIFY(!dialog->CancelBtn->isDefault());
        QVERIFY(dialog->CancelBtn->Cancel());
        QCOMPARE(dialog->CancelBtn->ModalResult(), 2);
        for (TBitBtn* button : {dialog->OKBtn, dialog->CancelBtn}) {
            QCOMPARE(button->Margin(), 2);
            QCOMPARE(button->Spacing(), -1);
            QVERIFY(!button->icon().isNull());
        }
        // A cheap check that the two buttons do not share one icon; the comparison of pictures
        // below says which icon each has.
        QVERIFY(dialog->OKBtn->icon().cacheKey() != dialog->CancelBtn->icon().cacheKey());
        // The glyphs look as Qt's style draws its stock images when no icon theme has them, at
        // every size asked for, whatever theme is installed.
        const auto stock = [](const char* kind) {
            // Builds the expected icon from the images inside Qt's own resources, for example
            // standardbutton-ok-16.png for "ok" at 16. Only 16, 32 and 128 are added, so the sizes
            // 24 and 64 asked for below also test how the icon picks and scales a neighbouring
            // image.
            QIcon icon;
            for (const int size : {16, 32, 128}) {
                icon.addFile(QStringLiteral(":/qt-project.org/styles/commonstyle/images/"
                                            "standardbutton-%1-%2.png")
                                 .arg(QLatin1StringView(kind))
                                 .arg(size),
                             QSize(size, size));
            }
            return icon;
        };
        const QIcon ok = stock("ok");
        const QIcon cancel = stock("cancel");
        for (const int size : {16, 24, 32, 64, 128}) {
            // Icons have no comparison of their own, so they are drawn and compared as images. The
            // ratio of 1.0 keeps the picture at the asked number of pixels whatever the screen's
            // scale is.
            const auto image = [size](const QIcon& icon, QIcon::Mode mode) {
                return icon.pixmap(QSize(size, size), 1.0, mode).toImage();
            };
            // The disabled picture is derived from the normal one, so it is compared separately: a
            // button could look right until it is greyed.
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                QCOMPARE(image(dialog->OKBtn->icon(), mode), image(ok, mode));
                QCOMPARE(image(dialog->CancelBtn->icon(), mode), image(cancel, mode));
            }
        }

        QCOMPARE(dialog->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(dialog->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(dialog->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Tab leaves the memo instead of typing a tab character; focusAndTabOrder depends on this
        // to get from Memo1 to Edit1.
        QVERIFY(dialog->Memo1->tabChangesFocus());
        QVERIFY(dialog->Edit1->isReadOnly());
    }

    void formScalesInProportion() {
        // Scales a finished dialog by hand, so the doubled layout is tested on an ordinary screen
        // as well.
        ScaleForm(dialog.get(), 2.0);
        CompareTwiceTheSize();
    }

    // Run on a screen of 192 dpi only: the dialog takes the screen's scale as it is made.
    void formAtTwiceTheScale() {
        if (!qEnvironmentVariableIsSet("LORVANE_TEST_SCALE")) {
            QSKIP("runs in its own ctest entry, on a screen of 192 dpi");
        }
        // Confirms that the screen really has the double scale before the layout is compared;
        // otherwise a wrong set-up would look like a layout error.
        QCOMPARE(ScreenScale(), 2.0);
        CompareTwiceTheSize();
    }

    // OK writes the file even when nothing was edited, and the text goes through the memo on the
    // way. The rows pin what this may change: lone CR and lone LF become CR LF, while a missing
    // last break stays missing and an empty file stays empty.
    void okWithoutChangesRewritesTheText_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("CR LF") << Bytes("[DIR]\r\nFullNameMPlayer=Z:\\MPLAYER.EXE\r\n")
                               << Bytes("[DIR]\r\nFullNameMPlayer=Z:\\MPLAYER.EXE\r\n");
        QTest::newRow("lone LF") << Bytes("[DIR]\nA=1\n") << Bytes("[DIR]\r\nA=1\r\n");
        QTest::newRow("lone CR") << Bytes("[DIR]\rA=1") << Bytes("[DIR]\r\nA=1");
        QTest::newRow("last line without break") << Bytes("[DIR]\r\nA=1") << Bytes("[DIR]\r\nA=1");
        QTest::newRow("empty lines") << Bytes("\r\n\r\n") << Bytes("\r\n\r\n");
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        // 0xC6 is Ж in Windows-1251. With "Player=" in front, the line is 7 + 256 = 263 bytes
        // before its break, and none of them may be cut off or wrapped.
        const std::string longLine = "Player=" + std::string(256, '\xC6') + "\r\n";
        QTest::newRow("256-character line") << Bytes(longLine) << Bytes(longLine);
        // Holds the 254 byte values other than CR and LF, which would be taken as line breaks. The
        // row uses the string twice with CR LF between, so each value is tested on the first line
        // and on the last.
        std::string every;
        for (int c = 0; c < 256; ++c) {
            if (c != '\r' && c != '\n') {
                every += static_cast<char>(c);
            }
        }
        // NUL, 0x98, the no-break space and the soft hyphen are the bytes a text box is most
        // likely to lose or change.
        QTest::newRow("every byte")
            << Bytes(every + "\r\n" + every) << Bytes(every + "\r\n" + every);
    }

    void okWithoutChangesRewritesTheText() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, written);
        WriteFile(HostFile(), file.toStdString());
        // The step has to be added before EditIniFile is called, since that call blocks until the
        // click has closed the dialog.
        watch.Then(When(dialog.get(), [&] { dialog->OKBtn->click(); }));
        QVERIFY(EditIniFile(dialog.get()));
        QCOMPARE(FileBytes(), written);
    }

    void bytesWithoutCharactersShowAsStandIns() {
        // The literal is split because a hex escape takes all the hex digits that follow, so
        // "\x98c" would be read as one escape. The s suffix makes a std::string of 5 bytes;
        // without it the text would end at the NUL.
        WriteFile(HostFile(), "a\0b\x98"s
                              "c");
        QString shown;
        watch.Then(When(dialog.get(), [&] {
            shown = dialog->Memo1->toPlainText();
            dialog->OKBtn->click();
        }));
        QVERIFY(EditIniFile(dialog.get()));
        // NUL is shown as U+2400, and 0x98, which has no character in Windows-1251, as U+FFFD. The
        // next check shows that saving turns both back into their bytes.
        QCOMPARE(shown, QString::fromUtf8("a\u2400b\uFFFDc"));
        QCOMPARE(FileBytes(), Bytes("a\0b\x98"s
                                    "c"));
    }

    void sizeLimit_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("opens");
        // 32758 is the largest size that opens and 32759 the smallest that is refused, so a limit
        // moved by one either way fails a row.
        QTest::newRow("32758 bytes open") << 32758 << true;
        QTest::newRow("32759 bytes are refused") << 32759 << false;
    }

    void sizeLimit() {
        QFETCH(int, size);
        QFETCH(bool, opens);
        const std::string content = TextOfSize(static_cast<std::size_t>(size));
        WriteFile(HostFile(), content);

        SeenBox seen;
        // Declared outside the branch because the filter must live until EditIniFile has returned.
        RefuseShowing refuse;
        if (opens) {
            watch.Then(When(dialog.get(), [&] { dialog->OKBtn->click(); }));
        } else {
            // In the refused case only the error box may appear. If the dialog opened all the
            // same, the filter would count it and close it, and the test would fail at the count
            // instead of hanging.
            dialog->installEventFilter(&refuse);
            watch.Then(CloseBox(seen));
        }
        bool result = false;
        // The menu command's guard shows the error; the test stands in for it.
        const bool completed = Guard([&] { result = EditIniFile(dialog.get()); });
        dialog->removeEventFilter(&refuse);

        QCOMPARE(completed, opens);
        QCOMPARE(result, opens);
        // Holds for both rows: a refused file is left alone, and one that opened is written back
        // with the same bytes.
        QCOMPARE(FileBytes(), Bytes(content));
        if (!opens) {
            QCOMPARE(refuse.Count, 0);
            QVERIFY(seen.Shown);
            QCOMPARE(seen.Text, QStringLiteral("Text greater than 32K."));
            QCOMPARE(seen.Caption, Screen(Texts::ApplicationTitle()));
            QCOMPARE(seen.Icon, static_cast<int>(QMessageBox::Critical));
        }
    }

    void cancelAfterEditsLeavesTheFile_data() {
        QTest::addColumn<bool>("exists");
        QTest::newRow("file") << true;
        // The next opening shows an empty box again, not the abandoned edits.
        QTest::newRow("no file") << false;
    }

    void cancelAfterEditsLeavesTheFile() {
        QFETCH(bool, exists);
        const std::string original = exists ? "[DIR]\r\nA=1\r\n" : "";
        if (exists) {
            WriteFile(HostFile(), original);
        }
        // The cursor goes to the end first, because the memo opens with it at the start. The typed
        // text would change the file visibly if Cancel saved it.
        watch.Then(When(dialog.get(), [&] {
            dialog->Memo1->moveCursor(QTextCursor::End);
            TypeText(dialog->Memo1, QStringLiteral("Ж=2"));
            dialog->CancelBtn->click();
        }));
        QVERIFY(!EditIniFile(dialog.get()));
        // Cancel must neither remove an existing file nor create a missing one.
        QCOMPARE(IsRegularFile(HostFile()), exists);
        if (exists) {
            QCOMPARE(FileBytes(), Bytes(original));
        }

        std::string shown;
        // The same dialog object is opened a second time, so edits left in the memo from the first
        // opening would show here.
        watch.Then(When(dialog.get(), [&] {
            shown = dialog->Memo1->Text();
            dialog->CancelBtn->click();
        }));
        QVERIFY(!EditIniFile(dialog.get()));
        QCOMPARE(Bytes(shown), Bytes(original));
    }

    void noFileGivesAnEmptyBoxAndOkCreatesIt_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("nothing typed") << QString() << QByteArray();
        QTest::newRow("two lines")
            << QStringLiteral("[DIR]\nFullNameMPlayer=Ж") << Bytes("[DIR]\r\nFullNameMPlayer=\xC6");
    }

    void noFileGivesAnEmptyBoxAndOkCreatesIt() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, written);
        QString name;
        bool empty = false;
        // The name and the emptiness are read before anything is typed, as they describe the
        // dialog as it opened.
        watch.Then(When(dialog.get(), [&] {
            name = dialog->Edit1->text();
            empty = dialog->Memo1->toPlainText().isEmpty();
            TypeText(dialog->Memo1, typed);
            dialog->OKBtn->click();
        }));
        QVERIFY(EditIniFile(dialog.get()));
        QCOMPARE(name, Screen(ExeDir + SettingsFileName));
        QVERIFY(empty);
        // Checked apart from the content because of the row with nothing typed: OK must create a
        // file of zero bytes there.
        QVERIFY(IsRegularFile(HostFile()));
        QCOMPARE(FileBytes(), written);
    }

    // The name box shows the settings file's name as it is: a name is not a file's text, whose
    // line breaks the memo shows in its own way.
    void nameBoxShowsTheNameAsItIs() {
        // The directory name holds what a text widget might change: a tag, a line break, two
        // spaces in a row and an ampersand. The 64 letters make it wider than the box. The
        // directory does not exist, so the memo opens empty, and the test leaves with Cancel to
        // write nothing.
        ExeDir = dir->Dos() + Cp1251Literal("g<i>x\\a\r\nb  &c\\") + std::string(64, 'd') + "\\";
        QString name;
        int cursor = -1;
        watch.Then(When(dialog.get(), [&] {
            name = dialog->Edit1->text();
            cursor = dialog->Edit1->cursorPosition();
            dialog->CancelBtn->click();
        }));
        QVERIFY(!EditIniFile(dialog.get()));
        // The expected name is converted straight from Windows-1251 and not with Screen, which
        // treats its input as a file's text and its line breaks accordingly.
        QCOMPARE(name, QString::fromStdString(Cp1251ToUtf8((ExeDir + SettingsFileName).View())));
        // A name longer than the box shows from its start, where the directory begins.
        QVERIFY(dialog->Edit1->fontMetrics().horizontalAdvance(name) > dialog->Edit1->width());
        QCOMPARE(cursor, 0);
    }

    void failedSaveReopensWithTheEdits_data() {
        QTest::addColumn<bool>("protectDirectory");
        QTest::addColumn<bool>("retry");
        QTest::newRow("write-protected file, saved at the second try") << false << true;
        QTest::newRow("write-protected file, then Cancel") << false << false;
        QTest::newRow("write-protected directory, saved at the second try") << true << true;
    }

    void failedSaveReopensWithTheEdits() {
        QFETCH(bool, protectDirectory);
        QFETCH(bool, retry);
        const std::string original = protectDirectory ? "" : "[DIR]\r\n";
        if (!protectDirectory) {
            WriteFile(HostFile(), original);
        }
        // With the file present, taking away its write permission makes the save fail. With no
        // file, the directory is protected instead, so that none can be created. Running as root
        // would defeat both, since root is not held back by these permissions.
        const std::string protect = protectDirectory ? dir->Host() : HostFile();
        QCOMPARE(chmod(protect.c_str(), protectDirectory ? 0555 : 0444), 0);

        SeenBox seen;
        std::string reopened;
        QWidget* focusAtReopening = nullptr;
        watch.Then(When(dialog.get(), [&] {
            dialog->Memo1->moveCursor(QTextCursor::End);
            TypeText(dialog->Memo1, QStringLiteral("A=Ж"));
            // Both later steps are added from inside the first one and before the click, because
            // the click starts the failing save. They come in the order they were added: first the
            // error box is closed, then the reopened dialog is handled.
            watch.Then(CloseBox(seen));
            watch.Then(When(dialog.get(), [&] {
                reopened = dialog->Memo1->Text();
                focusAtReopening = QApplication::focusWidget();
                // The permission is given back while the dialog is open again, so a second OK can
                // succeed.
                chmod(protect.c_str(), protectDirectory ? 0755 : 0644);
                (retry ? dialog->OKBtn : dialog->CancelBtn)->click();
            }));
            dialog->OKBtn->click();
        }));
        const bool result = EditIniFile(dialog.get());
        // Repeated in case the step above never ran: the temporary directory has to be writable to
        // be removed. It stands before the first check, since a failing check leaves the function
        // at once.
        chmod(protect.c_str(), protectDirectory ? 0755 : 0644);

        QVERIFY(seen.Shown);
        // The message gives the DOS form of the path, not the one that the test uses on the host.
        QCOMPARE(seen.Text, QStringLiteral("Cannot create file ") + Screen(DosFile()) + ".");
        QCOMPARE(Bytes(reopened), Bytes(original + "A=\xC6"));
        QCOMPARE(focusAtReopening, static_cast<QWidget*>(dialog->OKBtn));
        // The first failure does not decide the result; it is true only if the dialog was finally
        // left with OK.
        QCOMPARE(result, retry);
        if (retry) {
            QCOMPARE(FileBytes(), Bytes(original + "A=\xC6"));
        } else if (protectDirectory) {
            QVERIFY(!IsRegularFile(HostFile()));
        } else {
            QCOMPARE(FileBytes(), Bytes(original));
        }
    }

    // A file of lone LFs opens at the limit, and its text in the box, with CR LF, is larger: OK
    // then says so, and the box comes back with the edits, to be cut down or abandoned.
    void okOverTheLimitKeepsTheEditsOpen() {
        std::string original;
        // Adds 2 bytes at a time and stops at exactly 32758, which is 16379 lines. With CR LF the
        // same text takes 3 bytes a line, 49137 in all, far over the limit although the user has
        // typed nothing.
        while (original.size() < 32758) {
            original += "x\n";
        }
        WriteFile(HostFile(), original);

        SeenBox seen;
        std::string reopened;
        watch.Then(When(dialog.get(), [&] {
            dialog->Memo1->setFocus();
            dialog->Memo1->moveCursor(QTextCursor::End);
            // An edit that makes the text smaller has to be taken even while the text is over the
            // limit, or the user could never cut it down. It also marks the text, so that the
            // reopened box can be told from a fresh reading of the file.
            QTest::keyClick(dialog->Memo1, Qt::Key_Backspace);
            watch.Then(CloseBox(seen));
            watch.Then(When(dialog.get(), [&] {
                reopened = dialog->Memo1->Text();
                // The first typed character replaces the whole selection, which brings the text
                // under the limit and lets the second OK save it.
                dialog->Memo1->selectAll();
                TypeText(dialog->Memo1, QStringLiteral("A=1"));
                dialog->OKBtn->click();
            }));
            dialog->OKBtn->click();
        }));
        QVERIFY(EditIniFile(dialog.get()));

        QVERIFY(seen.Shown);
        QCOMPARE(seen.Text, QStringLiteral("Text greater than 32K."));
        std::string edited;
        // One turn for each 2-byte line of the original, giving the text as the memo holds it.
        // After the last break is removed, 49135 bytes are left.
        for (std::size_t line = 0; line < original.size() / 2; ++line) {
            edited += "x\r\n";
        }
        edited.resize(edited.size() - 2); // Backspace took the last line break
        QCOMPARE(Bytes(reopened), Bytes(edited));
        QCOMPARE(FileBytes(), QByteArray("A=1"));
    }

    void focusAndTabOrder() {
        QStringList order;
        watch.Then(When(dialog.get(), [&] {
            order << QApplication::focusWidget()->objectName();
            // Four presses from OK go once round the three other controls and back to the start,
            // so the list has five names, with OKBtn at both ends.
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                order << QApplication::focusWidget()->objectName();
            }
            // Moves the focus off OK before closing. Without this, OK could have the focus at the
            // second opening just because it was left there.
            dialog->Memo1->setFocus();
            dialog->CancelBtn->click();
        }));
        QVERIFY(!EditIniFile(dialog.get()));
        QCOMPARE(order, QStringList({"OKBtn", "CancelBtn", "Memo1", "Edit1", "OKBtn"}));

        QWidget* focusAtSecondOpening = nullptr;
        watch.Then(When(dialog.get(), [&] {
            focusAtSecondOpening = QApplication::focusWidget();
            dialog->CancelBtn->click();
        }));
        QVERIFY(!EditIniFile(dialog.get()));
        QCOMPARE(focusAtSecondOpening, static_cast<QWidget*>(dialog->OKBtn));
    }

    void keys_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("outcome"); // written, cancelled, or open with this text

        const int none = Qt::NoModifier;
        QTest::newRow("Enter on OK") << "OKBtn" << int(Qt::Key_Return) << none << "written";
        QTest::newRow("keypad Enter on OK")
            << "OKBtn" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "written";
        QTest::newRow("Enter on Cancel")
            << "CancelBtn" << int(Qt::Key_Return) << none << "cancelled";
        QTest::newRow("Enter in Edit1 presses OK")
            << "Edit1" << int(Qt::Key_Return) << none << "written";
        // The memo opens with its cursor at the start, so the new break lands before "[DIR]". The
        // dialog stays open, because Enter belongs to the memo and not to the default button.
        QTest::newRow("Enter in Memo1 breaks the line")
            << "Memo1" << int(Qt::Key_Return) << none << "open:\r\n[DIR]\r\nA=1";
        QTest::newRow("Esc on OK presses Cancel")
            << "OKBtn" << int(Qt::Key_Escape) << none << "cancelled";
        QTest::newRow("Esc in Memo1 presses Cancel")
            << "Memo1" << int(Qt::Key_Escape) << none << "cancelled";
        // In this and the following rows a modifier is held, so the key must neither press a
        // button nor close the dialog, and the text stays as it was.
        QTest::newRow("Shift+Enter on OK")
            << "OKBtn" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "open:[DIR]\r\nA=1";
        QTest::newRow("Ctrl+Enter on Cancel") << "CancelBtn" << int(Qt::Key_Return)
                                              << int(Qt::ControlModifier) << "open:[DIR]\r\nA=1";
        QTest::newRow("Alt+Enter in Edit1")
            << "Edit1" << int(Qt::Key_Return) << int(Qt::AltModifier) << "open:[DIR]\r\nA=1";
        QTest::newRow("Shift+Esc on OK")
            << "OKBtn" << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << "open:[DIR]\r\nA=1";
    }

    void keys() {
        QFETCH(QString, target);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, outcome);
        // Lone LFs, so that a rewrite shows in the file.
        const std::string original = "[DIR]\nA=1";
        WriteFile(HostFile(), original);

        QWidget* focused = nullptr;
        QString seen;
        watch.Then(When(dialog.get(), [&] {
            QWidget* widget = dialog->findChild<QWidget*>(target);
            widget->setFocus();
            // Remembered to prove that the target really took the focus; a key sent to a widget
            // without it would not test what a user does.
            focused = QApplication::focusWidget();
            QTest::keyClick(widget, static_cast<Qt::Key>(key),
                            static_cast<Qt::KeyboardModifiers>(modifiers));
            // If the key closed the dialog, `seen` stays empty. If it is still open, the text is
            // recorded and the dialog is closed with 2, the result of Cancel, so that EditIniFile
            // returns and the file is not written.
            if (dialog->isVisible()) {
                seen = QStringLiteral("open:") + QString::fromStdString(dialog->Memo1->Text());
                dialog->done(2);
            }
        }));
        const bool result = EditIniFile(dialog.get());
        QCOMPARE(focused, dialog->findChild<QWidget*>(target));
        if (outcome == "written") {
            QVERIFY(seen.isEmpty());
            QVERIFY(result);
            // The lone LF has become CR LF, which proves that the file was written and not just
            // left as it was.
            QCOMPARE(FileBytes(), Bytes("[DIR]\r\nA=1"));
            return;
        }
        QVERIFY(!result);
        QCOMPARE(FileBytes(), Bytes(original));
        QCOMPARE(seen, outcome == "cancelled" ? QString() : outcome);
    }

    void unstorableCharactersAreRefused_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QByteArray>("written"); // empty when refused
        QTest::newRow("typed Greek") << QStringLiteral("Ω") << false << QByteArray();
        QTest::newRow("typed emoji") << QStringLiteral("😀") << false << QByteArray();
        QTest::newRow("typed NUL stand-in") << QStringLiteral("\u2400") << false << QByteArray();
        QTest::newRow("typed replacement character")
            << QStringLiteral("\uFFFD") << false << QByteArray();
        // One bad character refuses the whole paste: "abc" is not inserted either, and the file
        // stays "x".
        QTest::newRow("pasted with one Chinese character")
            << QStringLiteral("abc中") << true << QByteArray();
        QTest::newRow("typed no-break space")
            << QStringLiteral("\u00A0") << false << Bytes("x\xA0");
        // The expected bytes are the Windows-1251 codes of the four characters, placed after the
        // "x" that is already in the file.
        QTest::newRow("typed Cyrillic and signs")
            << QStringLiteral("Ёж€№") << false << Bytes("x\xA8\xE6\x88\xB9");
        QTest::newRow("pasted two lines")
            << QStringLiteral("1\r\nЖ") << true << Bytes("x1\r\n\xC6");
    }

    void unstorableCharactersAreRefused() {
        QFETCH(QString, input);
        QFETCH(bool, paste);
        QFETCH(QByteArray, written);
        WriteFile(HostFile(), "x");
        unsigned beeps = 0;
        watch.Then(When(dialog.get(), [&] {
            dialog->Memo1->moveCursor(QTextCursor::End);
            // The counter keeps running from test to test, so only the difference counts. A
            // refused input must beep exactly once, a taken one not at all.
            const unsigned before = MessageBeepCalls();
            if (paste) {
                QApplication::clipboard()->setText(input);
                QTest::keyClick(dialog->Memo1, Qt::Key_V, Qt::ControlModifier);
            } else {
                TypeText(dialog->Memo1, input);
            }
            beeps = MessageBeepCalls() - before;
            dialog->OKBtn->click();
        }));
        QVERIFY(EditIniFile(dialog.get()));
        const bool refused = written.isEmpty();
        QCOMPARE(FileBytes(), refused ? QByteArray("x") : written);
        QCOMPARE(beeps, refused ? 1u : 0u);
    }

    // The saved file's limit, as bytes are saved: Windows-1251, CR LF line breaks. Every edit is
    // made at the end of a file of `size` bytes; the file after OK must open again.
    void editsAtTheSizeLimit_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("selected"); // characters selected before the end, replaced
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("taken");

        // The limit is 32758 bytes in the saved form, where a line break counts 2 and a character
        // 1. A row is taken when size - selected + input is no more than that. For example, 32757
        // with 2 selected and 3 pasted gives 32758 and is taken; 32758 with the same edit gives
        // 32759 and is refused.
        const QString a = QStringLiteral("a");
        const QString twoLines = QStringLiteral("ab\r\ncd"); // 6 bytes
        const QString ej = QStringLiteral("ёж");
        const QString nbsp = QStringLiteral("\u00A0");
        QTest::newRow("typed, one byte under") << "type" << 32756 << 0 << a << true;
        QTest::newRow("typed, at") << "type" << 32757 << 0 << a << true;
        QTest::newRow("typed, one over") << "type" << 32758 << 0 << a << false;
        QTest::newRow("typed over a selection, at") << "type" << 32758 << 1 << a << true;
        // Enter adds CR LF, so 32756 + 2 just fits, while from 32757 it would make 32759.
        QTest::newRow("Enter, at") << "type" << 32756 << 0 << QStringLiteral("\n") << true;
        QTest::newRow("Enter, one over") << "type" << 32757 << 0 << QStringLiteral("\n") << false;
        QTest::newRow("Shift+Enter, one over") << "shift+enter" << 32757 << 0 << QString() << false;
        QTest::newRow("typed with Ctrl+Alt, at") << "ctrl+alt" << 32757 << 0 << a << true;
        QTest::newRow("typed with Ctrl+Alt, one over") << "ctrl+alt" << 32758 << 0 << a << false;
        // Format characters that Qt's text controls insert also while Ctrl is held.
        const QString softHyphen = QString(QChar(0x00AD));
        QTest::newRow("Ctrl+soft hyphen, at") << "ctrl" << 32757 << 0 << softHyphen << true;
        QTest::newRow("Ctrl+soft hyphen, one over") << "ctrl" << 32758 << 0 << softHyphen << false;
        // At 100 bytes there is plenty of room, so a refusal in this row and in the others of that
        // size can only come from the character.
        QTest::newRow("Ctrl+zero-width space, which Windows-1251 cannot store")
            << "ctrl" << 100 << 0 << QString(QChar(0x200B)) << false;
        QTest::newRow("Ctrl+Shift+word joiner, which Windows-1251 cannot store")
            << "ctrl+shift" << 100 << 0 << QString(QChar(0x2060)) << false;
        QTest::newRow("pasted, one byte under") << "paste" << 32751 << 0 << twoLines << true;
        QTest::newRow("pasted, at") << "paste" << 32752 << 0 << twoLines << true;
        QTest::newRow("pasted, one over") << "paste" << 32753 << 0 << twoLines << false;
        // One character on the clipboard, but 2 bytes in the file: 32757 + 2 is one over. Counting
        // characters instead of saved bytes would let it in.
        QTest::newRow("pasted lone LF, one over")
            << "paste" << 32757 << 0 << QStringLiteral("\n") << false;
        QTest::newRow("pasted over a selection, at") << "paste" << 32757 << 2 << ej + a << true;
        QTest::newRow("pasted over a selection, one over")
            << "paste" << 32758 << 2 << ej + a << false;
        QTest::newRow("dropped, one byte under") << "drop" << 32751 << 0 << twoLines << true;
        QTest::newRow("dropped, at") << "drop" << 32752 << 0 << twoLines << true;
        QTest::newRow("dropped, one over") << "drop" << 32753 << 0 << twoLines << false;
        QTest::newRow("dropped, a character that Windows-1251 cannot store")
            << "drop" << 100 << 0 << QStringLiteral("中") << false;
        QTest::newRow("committed, at") << "commit" << 32756 << 0 << ej << true;
        QTest::newRow("committed, one over") << "commit" << 32757 << 0 << ej << false;
        // From one before the end of a full box, over a range that the input method names past
        // the end: Qt's text cursor ignores a position outside the text, so nothing is replaced
        // and the commit is an insertion, which the full box refuses.
        QTest::newRow("committed over a range past the end, full")
            << "commit past the end" << 32758 << 0 << QStringLiteral("a") << false;
        // A no-break space is a character like any other (0xA0 in Windows-1251).
        QTest::newRow("typed no-break space, at") << "type" << 32757 << 0 << nbsp << true;
        QTest::newRow("typed no-break space, one over") << "type" << 32758 << 0 << nbsp << false;
        // Keys that insert nothing still work in a full box.
        QTest::newRow("Backspace, full") << "backspace" << 32758 << 0 << QString() << true;
        QTest::newRow("Delete, full") << "delete" << 32758 << 0 << QString() << true;
        QTest::newRow("Esc, full") << "escape" << 32758 << 0 << QString() << true;
    }

    void editsAtTheSizeLimit() {
        QFETCH(QString, how);
        QFETCH(int, size);
        QFETCH(int, selected);
        QFETCH(QString, input);
        QFETCH(bool, taken);
        const std::string original = TextOfSize(static_cast<std::size_t>(size));
        WriteFile(HostFile(), original);

        unsigned beeps = 0;
        bool openAfterEscape = false;
        watch.Then(When(dialog.get(), [&] {
            TMemo* memo = dialog->Memo1;
            memo->setFocus();
            memo->moveCursor(QTextCursor::End);
            // Selects backwards from the end, so the replaced characters are the last ones and the
            // expected text can be made by cutting the end off.
            for (int i = 0; i < selected; ++i) {
                memo->moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
            }
            const unsigned before = MessageBeepCalls();
            if (how == "type") {
                TypeText(memo, input);
            } else if (how == "shift+enter") {
                QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
            } else if (how == "ctrl" || how == "ctrl+shift") {
                // The event is sent with its text given outright, because the case depends on a
                // key that has both a character and Ctrl.
                QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, input,
                                    how == "ctrl" ? Qt::ControlModifier
                                                  : Qt::ControlModifier | Qt::ShiftModifier);
            } else if (how == "backspace") {
                QTest::keyClick(memo, Qt::Key_Backspace);
            } else if (how == "delete") {
                // With the text that X11 delivers for the key.
                memo->moveCursor(QTextCursor::Left);
                QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_Delete, QString(QChar(0x7F)),
                                    Qt::NoModifier);
            } else if (how == "escape") {
                QTest::keyClick(memo, Qt::Key_Escape);
                openAfterEscape = dialog->isVisible();
            } else if (how == "ctrl+alt") {
                QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, input,
                                    Qt::ControlModifier | Qt::AltModifier);
            } else if (how == "paste") {
                QApplication::clipboard()->setText(input);
                QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
            } else if (how == "drop") {
                QMimeData data;
                data.setText(input);
                // The drop is aimed at the cursor, which stands at the end of the text, so the
                // text lands where the other ways insert it. Both events go to the viewport, the
                // child widget that takes drags in a Qt scroll area and whose coordinates
                // cursorRect uses.
                QDropEvent drop(memo->cursorRect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                                Qt::NoModifier);
                // Qt delivers a drop to the widget that took the drag's entering.
                QDragEnterEvent enter(drop.position().toPoint(), Qt::CopyAction, &data,
                                      Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(memo->viewport(), &enter);
                QApplication::sendEvent(memo->viewport(), &drop);
            } else if (how == "commit past the end") {
                memo->moveCursor(QTextCursor::Left);
                QInputMethodEvent commit;
                // Asks to replace 5 characters from the cursor on, though only one is left before
                // the end.
                commit.setCommitString(input, 0, 5);
                QApplication::sendEvent(memo, &commit);
            } else {
                QInputMethodEvent commit;
                // An input method hands over its text in an event of its own, without key presses,
                // so a check of keys alone would miss it.
                commit.setCommitString(input);
                QApplication::sendEvent(memo, &commit);
            }
            beeps = MessageBeepCalls() - before;
            if (how != "escape") {
                dialog->OKBtn->click();
            } else if (openAfterEscape) {
                dialog->CancelBtn->click();
            }
        }));
        QVERIFY(!openAfterEscape);
        // Esc in the box presses Cancel.
        QCOMPARE(EditIniFile(dialog.get()), how != "escape");
        QCOMPARE(beeps, taken ? 0u : 1u);

        std::string expected = original;
        // Both keys take away the same last character, which is a single byte in this text.
        if (how == "backspace" || how == "delete") {
            expected.pop_back();
        } else if (taken && how != "escape") {
            const QString inserted = how == "shift+enter" ? QStringLiteral("\n") : input;
            expected.resize(expected.size() - static_cast<std::size_t>(selected));
            // The conversion is reached only for rows that are taken, whose input can be stored,
            // so there is a value to dereference. It also turns a line feed into CR LF, which
            // makes the expected size the saved one.
            expected += *ScreenTextToFile(inserted);
        }
        QCOMPARE(FileBytes(), Bytes(expected));
        // Guards the expectation itself: a row with wrong numbers would otherwise demand a file
        // that is over the limit.
        QVERIFY(expected.size() <= 32758);

        // The second opening shows what was saved.
        std::string reopened;
        watch.Then(When(dialog.get(), [&] {
            reopened = dialog->Memo1->Text();
            dialog->OKBtn->click();
        }));
        bool result = false;
        // Guard turns the error for a too large file into a false result, so a file that was saved
        // but cannot be opened again fails here.
        QVERIFY(Guard([&] { result = EditIniFile(dialog.get()); }));
        QVERIFY(result);
        QCOMPARE(Bytes(reopened), Bytes(expected));
    }

    void timerFiresOverTheOpenDialog() {
        // The helper is given one function that opens the dialog and blocks, and one that closes
        // it. It answers with a reason, and an empty one means that all went well.
        const QString why = TimerBoxOverOpenWindow(
            dialog.get(), watch, [&] { QVERIFY(!EditIniFile(dialog.get())); },
            [&] { dialog->CancelBtn->click(); });
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void screenshot() {
        WriteFile(HostFile(), Cp1251Literal("[DIR]\r\nFullNameMPlayer=Z:\\WINDOWS\\MPLAYER.EXE\r\n"
                                            "; Проигрыватель для MIDI-файлов\r\n"));
        bool saved = false;
        // The picture has to be taken inside the step, while the window is on screen, and before
        // Cancel closes it.
        watch.Then(When(dialog.get(), [&] {
            saved = SaveScreenshot(dialog.get(), QStringLiteral("Setini"));
            dialog->CancelBtn->click();
        }));
        QVERIFY(!EditIniFile(dialog.get()));
        QVERIFY(saved);
    }
};

int main(int argc, char** argv) {
    // The application object comes first, because the dialogs made in init() are widgets and need
    // one. The title is set before the tests run, since sizeLimit compares it with the caption of
    // the error box.
    TApplication application(argc, argv);
    application.SetTitle(Texts::ApplicationTitle());
    SetiniTest test;
    // The return value is the number of failed tests, so the process ends with 0 only when none
    // failed.
    return QTest::qExec(&test, argc, argv);
}

#include "SetiniTest.moc"
