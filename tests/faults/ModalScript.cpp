// Lorvane — the suite's main menu.
#include "ModalScript.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

// Polls by timer, which a modal window's own event loop keeps serving, and offers the visible
// window to the current step.
ModalScript::ModalScript(std::vector<Step> steps, int timeoutMs)
    : steps_(std::move(steps)), timeoutMs_(timeoutMs) {
    started_.start();
    QTimer::singleShot(0, this, [this] { Poll(); });
}

void ModalScript::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible() && steps_[next_](modal)) {
        ++next_;
    }
    // Stopping once the last step is done keeps a later poll from indexing past the end of steps_.
    if (!Done() && started_.elapsed() < timeoutMs_) {
        QTimer::singleShot(10, this, [this] { Poll(); });
    }
}
