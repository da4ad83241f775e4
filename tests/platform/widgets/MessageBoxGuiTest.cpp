// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The message boxes as they show on the offscreen screen: their texts as they are, and their size.
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ApplicationTitle.h"
#include "BoxText.h"
#include "Encoding.h"
#include "ErrorGuard.h"
#include "MessageDialogs.h"
#include "PlatformError.h"
#include "Texts.h"

// GoogleTest prints a QString as its characters.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Runs an action on the next message box once it is on the screen, then closes the box.
void OnNextBox(std::function<void(QMessageBox*)> action, QElapsedTimer started = {}) {
    if (!started.isValid()) {
        started.start();
    }
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && box->isVisible()) {
        action(box);
        box->done(mrOk);
    } else if (started.elapsed() < 5000) {
        QTimer::singleShot(5, [=] { OnNextBox(action, started); });
    }
}

QLabel* TextLabel(QMessageBox* box) {
    return box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

QString Screen(std::string_view cp1251) {
    return QString::fromStdString(Cp1251ToUtf8(cp1251));
}

// What a screen reader reads out, and what the screen shows, of the box's text.
QString ShownText(QLabel* label) {
    return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
}

// The words of each line of a text broken at the width, as a label breaks it.
std::vector<int> WordsPerLine(const QFont& font, const QString& text, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<int> words;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        words.push_back(int(
            text.mid(line.textStart(), line.textLength()).split(' ', Qt::SkipEmptyParts).size()));
    }
    layout.endLayout();
    return words;
}

} // namespace

TEST(MessageBoxGuiTest, TextsAndCaptionsShowAsTheyAre) {
    // Each a text that Qt would read as markup, a placeholder or a mnemonic if let guess.
    const std::vector<std::string> texts = {
        "Z:\\TMP\\g<i>x\\Sieve.exe  (code=2)",
        "<b>bold</b> &amp; <p>paragraph",
        "A && B & C",
    };
    for (const std::string& utf8 : texts) {
        const std::string text = Cp1251Literal(utf8.c_str());
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        OnNextBox([&](QMessageBox* box) {
            shown = ShownText(TextLabel(box));
            format = box->textFormat();
        });
        MessageDlg(text, TMsgDlgType::mtError);
        EXPECT_EQ(shown, Screen(text)) << utf8;
        EXPECT_EQ(format, Qt::PlainText) << utf8;
    }

    const ShortString kept = ApplicationTitle();
    SetApplicationTitle(ShortString(Cp1251Literal("Lorvane [*] <i>меню</i>")));
    QString caption;
    OnNextBox([&](QMessageBox* box) { caption = box->windowHandle()->title(); });
    ShowErrorBox("Text greater than 32K");
    SetApplicationTitle(kept);
    EXPECT_EQ(caption, QString::fromUtf8("Lorvane [*] <i>меню</i>"));
}

TEST(MessageBoxGuiTest, TheReminderTakesOneLineWhereTheScreenAllows) {
    bool wrapped = true;
    int labelWidth = 0;
    int textWidth = 0;
    OnNextBox([&](QMessageBox* box) {
        QLabel* label = TextLabel(box);
        wrapped = label->wordWrap();
        labelWidth = label->width();
        textWidth = label->fontMetrics().horizontalAdvance(label->text());
    });
    ShowMessage(Texts::BirthdayReminder().View());
    EXPECT_FALSE(wrapped);
    EXPECT_GE(labelWidth, textWidth);
}

TEST(MessageBoxGuiTest, ATextWiderThanTheScreenTakesFewAndEvenLines) {
    // Twice the reminder is wider than the offscreen screen of 800 pixels, not than two lines.
    const std::string twice =
        Texts::BirthdayReminder().Str() + " " + Texts::BirthdayReminder().Str();
    bool wrapped = false;
    int boxWidth = 0;
    int screenWidth = 0;
    std::vector<int> words;
    OnNextBox([&](QMessageBox* box) {
        QLabel* label = TextLabel(box);
        wrapped = label->wordWrap();
        boxWidth = box->frameGeometry().width();
        screenWidth = box->screen()->availableGeometry().width();
        words = WordsPerLine(label->font(), label->text(), label->contentsRect().width());
    });
    ShowMessage(twice);
    EXPECT_TRUE(wrapped);
    EXPECT_LE(boxWidth, screenWidth);
    EXPECT_EQ(words, std::vector<int>({10, 10}));
}

TEST(MessageBoxGuiTest, ABrokenTextLeavesNoLineWithASingleWord) {
    const QString reminder = Screen(Texts::BirthdayReminder().View());
    const QFont font = QApplication::font("QMessageBox");
    const QFontMetrics metrics(font);
    const int full = TextWidth(metrics, reminder);
    ASSERT_GT(full, 400);
    // Just too narrow for one line, the text broken as wide as it may be leaves "(26.11)" alone.
    // Narrower than two of its words side by side, a line of one word could not be helped.
    for (const int widest : {full - 1, full - 40, 400, 300, 200}) {
        const int width = BalancedTextWidth(metrics, reminder, widest);
        EXPECT_LE(width, widest);
        const std::vector<int> words = WordsPerLine(font, reminder, width);
        EXPECT_EQ(words.size(), WordsPerLine(font, reminder, widest).size())
            << "more lines than the widest width needs, at " << widest;
        for (const int count : words) {
            EXPECT_GE(count, 2) << "a line of a single word at " << widest;
        }
    }
}

// A word alone on its line at the widest width keeps the number of lines at any narrower width,
// standing out past the line's end: the box is never narrower than such a word.
TEST(MessageBoxGuiTest, NoLineIsNarrowerThanAWordItHolds) {
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    const QString word = QString::fromUtf8("Звукозаписывающийпроигрыватель");
    const QString text = QStringLiteral("ab ") + word + QStringLiteral(" cd");
    const int wordWidth = TextWidth(metrics, word);
    const int widest = wordWidth + TextWidth(metrics, QStringLiteral("ab")) / 2;
    EXPECT_GE(BalancedTextWidth(metrics, text, widest), wordWidth);
    EXPECT_EQ(WithBreaksInWideWords(metrics, text, widest), text);
}

TEST(MessageBoxGuiTest, ABoxIsAsWideAsItsCaptionNeeds) {
    int width = 0;
    OnNextBox([&](QMessageBox* box) { width = box->width(); });
    ShowErrorBox("Text greater than 32K");
    EXPECT_GE(width, CaptionWidth(Screen(ApplicationTitle().View())));
}

namespace {

// How much ink a text leaves: the darkness below the background, summed over the picture. A text
// broken into lines leaves the ink that it leaves on one line, to a part in ten thousand on the
// offscreen screen; letters cut off leave less.
double Ink(const QImage& picture, QColor background) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const int paper = qGray(background.rgb());
    double ink = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            ink += qMax(0, paper - int(row[x]));
        }
    }
    return ink;
}

// The ink of the label's text drawn on one line, unbroken.
double InkOnOneLine(QLabel* label, const QString& text) {
    const QFontMetrics metrics(label->font());
    QImage picture(metrics.horizontalAdvance(text) + 20, metrics.height() + 10,
                   QImage::Format_RGB32);
    const QPalette colours = label->palette();
    picture.fill(colours.color(QPalette::Window));
    QPainter painter(&picture);
    painter.setFont(label->font());
    painter.setPen(colours.color(QPalette::WindowText));
    painter.drawText(10, 5 + metrics.ascent(), text);
    painter.end();
    return Ink(picture, colours.color(QPalette::Window));
}

} // namespace

// A path is one word without blanks, wider than the screen: the box breaks it at its edge and
// shows every character, whatever the text's length up to the 255 a string holds.
TEST(MessageBoxGuiTest, ALongPathIsShownWhole) {
    for (const int length : {100, 200, 255}) {
        // The start-failure box's text: its words, the path and the code take 32 characters
        // beside the path; the longest is cut at 255 characters, as the program cuts it.
        std::string path = "Z:\\TMP\\";
        while (path.size() < 260) {
            path += Cp1251Literal("очень_длинный_каталог\\");
        }
        path.resize(length == 255 ? 260 : std::size_t(length - 32));
        ShortString text = Texts::LaunchError();
        text.Append(path);
        text.Append(Texts::LaunchErrorCode());
        text.Append("2)");
        ASSERT_EQ(text.Length(), length);
        double shown = 0;
        double whole = 1;
        QRect frame;
        QRect screen;
        QRect label;
        OnNextBox([&](QMessageBox* box) {
            QLabel* textLabel = TextLabel(box);
            shown = Ink(textLabel->grab().toImage(), textLabel->palette().color(QPalette::Window));
            whole = InkOnOneLine(textLabel, Screen(text.View()));
            frame = box->frameGeometry();
            screen = box->screen()->availableGeometry();
            label = QRect(textLabel->mapToGlobal(QPoint(0, 0)), textLabel->size());
        });
        MessageDlg(text.View(), TMsgDlgType::mtError);
        EXPECT_TRUE(screen.contains(frame)) << length << ": box " << frame.x() << "," << frame.y()
                                            << " " << frame.width() << "x" << frame.height();
        EXPECT_TRUE(screen.contains(label)) << length;
        EXPECT_NEAR(shown / whole, 1.0, 0.002) << length << " characters: ink of the box's text";
    }
}

// A host name that Windows-1251 cannot spell is shown as the host spells it, not as "?".
TEST(MessageBoxGuiTest, APlatformErrorShowsItsNameAsTheHostSpellsIt) {
    QString shown;
    OnNextBox([&](QMessageBox* box) { shown = ShownText(TextLabel(box)); });
    ShowErrorBox(PlatformError(Cp1251Literal("Каталог: "), "/home/музыка-音楽"));
    EXPECT_EQ(shown, QString::fromUtf8("Каталог: /home/музыка-音楽."));
}

// The error guard shows every kind of error that ends a handler in the platform's error box.
TEST(MessageBoxGuiTest, TheGuardShowsEachKindOfErrorInTheErrorBox) {
    const std::vector<std::pair<std::function<void()>, QString>> cases = {
        {[] { throw PlatformError("The file cannot be written"); },
         QStringLiteral("The file cannot be written.")},
        {[] { throw std::runtime_error("stoi"); }, QStringLiteral("stoi.")},
        {[] { throw std::bad_alloc(); }, QStringLiteral("Out of memory.")},
        {[] { throw 42; }, QStringLiteral("Unknown error.")},
    };
    for (const auto& [handler, text] : cases) {
        QString shown;
        OnNextBox([&](QMessageBox* box) { shown = ShownText(TextLabel(box)); });
        EXPECT_FALSE(Guard(handler));
        EXPECT_EQ(shown, text);
    }
}
