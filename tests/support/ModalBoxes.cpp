// Lorvane — the suite's main menu.
#include "ModalBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {
// Looks for a visible message box from a single-shot timer that re-arms itself every 10 ms, so the
// looks also run inside the box's own event loop. Pending looks reach the caller's SeenBox by
// pointer, so it must outlive them.
void Poll(SeenBox* seen, QElapsedTimer started, int timeoutMs) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        // Once the time is up nothing is re-armed, and Shown stays false.
        if (started.elapsed() < timeoutMs) {
            QTimer::singleShot(10, [=] { Poll(seen, started, timeoutMs); });
        }
        return;
    }
    seen->Shown = true;
    seen->Caption = box->windowTitle();
    seen->Text = box->text();
    seen->Icon = box->icon();
    QStringList texts;
    for (QAbstractButton* b : box->buttons()) {
        texts << b->text();
    }
    seen->Buttons = texts.join('|');
    QAbstractButton* target = box->defaultButton();
    if (target == nullptr && !box->buttons().isEmpty()) {
        target = box->buttons().front();
    }
    if (target != nullptr) {
        target->click();
    } else {
        box->done(0);
    }
}
} // namespace

void CloseNextModalBox(SeenBox& seen, int timeoutMs) {
    seen = SeenBox{};
    QElapsedTimer started;
    started.start();
    QTimer::singleShot(0, [&seen, started, timeoutMs] { Poll(&seen, started, timeoutMs); });
}
