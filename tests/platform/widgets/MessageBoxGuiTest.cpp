// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The message boxes as they show on the offscreen screen: their texts as they are, and their size.
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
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

TEST(MessageBoxGuiTest, ABoxIsAsWideAsItsCaptionNeeds) {
    int width = 0;
    OnNextBox([&](QMessageBox* box) { width = box->width(); });
    ShowErrorBox("Text greater than 32K");
    EXPECT_GE(width, CaptionWidth(Screen(ApplicationTitle().View())));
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
