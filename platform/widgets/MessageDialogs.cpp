// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "MessageDialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QString>

#include "ApplicationTitle.h"
#include "BoxText.h"
#include "Centring.h"
#include "Encoding.h"
#include "Kernel.h"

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
    }

protected:
    void showEvent(QShowEvent* event) override {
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

private:
    void FitText() {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label == nullptr || layout() == nullptr) {
            return;
        }
        const QScreen* shown = screen();
        const int frame = frameGeometry().width() - width();
        const int widest = shown != nullptr ? shown->availableGeometry().width() - frame : 640;
        const QFontMetrics metrics = label->fontMetrics();

        label->setWordWrap(false);
        layout()->activate();
        const int oneLine = layout()->totalMinimumSize().width();
        int boxWidth = oneLine;
        if (oneLine > widest) {
            const int around = oneLine - TextWidth(metrics, text());
            label->setWordWrap(true);
            boxWidth = around + BalancedTextWidth(metrics, text(), widest - around);
        }
        boxWidth = qMin(qMax(boxWidth, CaptionWidth(caption_)), widest);
        layout()->activate();
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(boxWidth)
                                                         : layout()->totalMinimumSize().height();
        setFixedSize(boxWidth, height);
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }

    QString caption_;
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
