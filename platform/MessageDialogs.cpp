// Lorvane — the suite's main menu.
#include "MessageDialogs.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "Application.h"
#include "Encoding.h"
#include "Kernel.h"

namespace {

QString Screen(std::string_view cp1251) {
    return QString::fromStdString(Cp1251ToUtf8(cp1251));
}

constexpr int MaxCaptionLength = 63;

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

int RunBox(QMessageBox::Icon icon, const QString& caption, std::string_view text,
           const QString& button) {
    QMessageBox box(icon, caption, Screen(text), QMessageBox::NoButton);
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
        return RunBox(QMessageBox::Critical, QStringLiteral("Error"), Msg, QStringLiteral("&OK"));
    }
    return RunBox(QMessageBox::Information, QStringLiteral("Information"), Msg,
                  QStringLiteral("&OK"));
}

void ShowMessage(std::string_view Msg) {
    RunBox(QMessageBox::NoIcon, ModuleFileName(), Msg, QStringLiteral("OK"));
}

void ShowErrorBox(std::string_view cp1251Message) {
    std::string_view caption;
    if (Application != nullptr) {
        caption = Application->Title().View().substr(0, MaxCaptionLength);
    }
    std::string text(cp1251Message);
    text += '.';
    // The old box's button read "OK" whatever the toolkit's own language.
    RunBox(QMessageBox::Critical, Screen(caption), text, QStringLiteral("OK"));
}
