// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "MessageDialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QStyle>

#include "ApplicationTitle.h"
#include "BoxText.h"
#include "Centring.h"
#include "Encoding.h"
#include "ModuleName.h"
#include "WindowIcon.h"

namespace {

QString Screen(std::string_view cp1251) {
    return QString::fromStdString(Cp1251ToUtf8(cp1251));
}

constexpr int MaxCaptionLength = 63;

// The old boxes took their texts as they were: nothing in a path or a message is markup, and a
// "[*]" in a caption is not Qt's placeholder for a modified document (doubled, Qt shows it once).
QString PlainCaption(QString caption) {
    return caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

// A message box laid out as the old ones were: centred on the screen with its frame, one line
// wide where the screen allows, and never narrower than its caption in the title bar. Qt's own
// box breaks any text wider than half the screen (at most 500 pixels) wherever the line is full,
// and guesses its place from a frame it cannot know yet.
class TMessageBox : public QMessageBox {
public:
    TMessageBox(Icon icon, const QString& caption, const QString& text) : caption_(caption) {
        setIcon(icon);
        setWindowTitle(PlainCaption(caption));
        setTextFormat(Qt::PlainText);
        setText(text);
        label_ = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label_ != nullptr) {
            selectable_ = label_->textInteractionFlags();
            label_->installEventFilter(this);
        }
    }

protected:
    void showEvent(QShowEvent* event) override {
        SetProgramIcon(this);
        QMessageBox::showEvent(event);
        FitText();
        if (!centred_) {
            centred_ = true;
            CenterOnScreen(this);
        }
    }

    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        // Qt's box sizes itself again at every layout request; ours follows it.
        if (event->type() == QEvent::LayoutRequest && isVisible()) {
            FitText();
        }
        return handled;
    }

    // Qt's label cannot break a word in the middle: where one is wider than the box, the label's
    // text is drawn as the label would draw it, but with the breaks put in. The label keeps the
    // text as it is, for a screen reader and for Ctrl+C.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != label_ || event->type() != QEvent::Paint || breakable_.isEmpty()) {
            return QMessageBox::eventFilter(watched, event);
        }
        QPainter painter(label_);
        label_->style()->drawItemText(&painter, TextArea(), TextFlags(), label_->palette(),
                                      label_->isEnabled(), breakable_, label_->foregroundRole());
        return true;
    }

private:
    QRect TextArea() const {
        const int margin = label_->margin();
        return label_->contentsRect().adjusted(margin, margin, -margin, -margin);
    }

    int TextFlags() const {
        return int(QStyle::visualAlignment(label_->layoutDirection(), label_->alignment())) |
               Qt::TextWordWrap;
    }

    void FitText() {
        if (label_ == nullptr || layout() == nullptr) {
            return;
        }
        const QScreen* shown = screen();
        const int frame = frameGeometry().width() - width();
        const int widest = shown != nullptr ? shown->availableGeometry().width() - frame : 640;
        const QFontMetrics metrics = label_->fontMetrics();

        breakable_.clear();
        label_->setMinimumHeight(0);
        label_->setMaximumHeight(QWIDGETSIZE_MAX);
        label_->setTextInteractionFlags(selectable_);
        label_->setWordWrap(false);
        layout()->activate();
        const int oneLine = layout()->totalMinimumSize().width();
        int boxWidth = oneLine;
        if (oneLine > widest) {
            const int around = oneLine - TextWidth(metrics, text());
            label_->setWordWrap(true);
            // A word wider than the box (a path) is broken at the box's edge, as the old box
            // broke it, so that every character of it is on the screen. The drawn text is then
            // not the one that the label would select, so it is not selectable.
            QString breakable = WithBreaksInWideWords(metrics, text(), widest - around);
            boxWidth = around + BalancedTextWidth(metrics, breakable, widest - around);
            if (breakable != text()) {
                breakable_ = std::move(breakable);
                label_->setTextInteractionFlags(Qt::NoTextInteraction);
            }
        }
        boxWidth = qMin(qMax(boxWidth, CaptionWidth(caption_)), widest);
        layout()->activate();
        setFixedSize(boxWidth, HeightAt(boxWidth));
        if (!breakable_.isEmpty()) {
            // The label's own height is for its text without the breaks, a word standing out of
            // its line; the drawn text takes the lines it needs at the label's width.
            layout()->activate();
            const int margins = label_->height() - TextArea().height();
            const QRect needed = metrics.boundingRect(QRect(0, 0, TextArea().width(), 1 << 20),
                                                      TextFlags(), breakable_);
            label_->setFixedHeight(needed.height() + margins);
            setFixedSize(boxWidth, HeightAt(boxWidth));
        }
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }

    int HeightAt(int boxWidth) const {
        return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(boxWidth)
                                             : layout()->totalMinimumSize().height();
    }

    QString caption_;
    QLabel* label_ = nullptr;
    Qt::TextInteractionFlags selectable_;
    // The text with breaks in its wide words, drawn in place of the label's; empty when the
    // label draws its text itself.
    QString breakable_;
    bool centred_ = false;
};

// The stock icon is a picture without a name; a screen reader should say what it stands for.
// Qt's box keeps it in a label of this name.
void NameIcon(QMessageBox& box, QMessageBox::Icon icon) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    if (label == nullptr || icon == QMessageBox::NoIcon) {
        return;
    }
    label->setAccessibleName(icon == QMessageBox::Critical ? QStringLiteral("Ошибка")
                                                           : QStringLiteral("Информация"));
}

int RunBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
           const QString& button) {
    TMessageBox box(icon, caption, text);
    box.setDefaultButton(box.addButton(button, QMessageBox::AcceptRole));
    box.setWindowModality(Qt::ApplicationModal);
    NameIcon(box, icon);
    box.exec();
    return mrOk;
}

// The module's file name without its directory, as the old plain box showed it.
QString ModuleFileName() {
    std::string name;
    try {
        name = GetModuleFileName();
    } catch (...) {
        return {};
    }
    const auto cut = name.find_last_of("\\:");
    return Screen(cut == std::string::npos ? name : name.substr(cut + 1));
}

} // namespace

int MessageDlg(std::string_view Msg, TMsgDlgType DlgType, int /*HelpCtx*/) {
    if (DlgType == TMsgDlgType::mtError) {
        return RunBox(QMessageBox::Critical, QStringLiteral("Error"), Screen(Msg),
                      QStringLiteral("&OK"));
    }
    return RunBox(QMessageBox::Information, QStringLiteral("Information"), Screen(Msg),
                  QStringLiteral("&OK"));
}

void ShowMessage(std::string_view Msg) {
    RunBox(QMessageBox::NoIcon, ModuleFileName(), Screen(Msg), QStringLiteral("OK"));
}

namespace {

void ShowErrorText(const QString& text) {
    const std::string_view caption = ApplicationTitle().View().substr(0, MaxCaptionLength);
    // The old box's button read "OK" whatever the toolkit's own language.
    RunBox(QMessageBox::Critical, Screen(caption), text + QLatin1Char('.'), QStringLiteral("OK"));
}

} // namespace

void ShowErrorBox(std::string_view cp1251Message) {
    ShowErrorText(Screen(cp1251Message));
}

void ShowErrorBox(const PlatformError& error) {
    ShowErrorText(QString::fromStdString(error.Utf8Text()));
}
