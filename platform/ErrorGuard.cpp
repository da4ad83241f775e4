// Lorvane — the suite's main menu.
#include "ErrorGuard.h"

#include <QMessageBox>
#include <QString>
#include <new>

#include "Application.h"
#include "Encoding.h"
#include "PlatformError.h"

namespace {
constexpr int MaxCaptionLength = 63;
}

void ShowErrorBox(std::string_view cp1251Message) {
    std::string caption;
    if (Application != nullptr) {
        caption = std::string(Application->Title().View().substr(0, MaxCaptionLength));
    }
    std::string text(cp1251Message);
    text += '.';
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(Cp1251ToUtf8(caption)),
                    QString::fromStdString(Cp1251ToUtf8(text)), QMessageBox::NoButton);
    // The old box's button read "OK" whatever the toolkit's own language.
    box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void ShowException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const PlatformError& e) {
        ShowErrorBox(e.what());
    } catch (const std::bad_alloc&) {
        ShowErrorBox("Out of memory");
    } catch (const std::exception& e) {
        // Messages of the standard library are ASCII, which Windows-1251 spells as it is.
        ShowErrorBox(e.what());
    } catch (...) {
        ShowErrorBox("Unknown error");
    }
}
