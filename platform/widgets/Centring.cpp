// Lorvane — the suite's main menu.
#include "Centring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

QMargins FrameMargins(const QWidget* window) {
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void MoveToCentre(QWidget* window) {
    QScreen* screen = window->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

// Watches a centred window until its frame is known. A manager places a window where it likes
// when it maps it (openbox centres a dialog over the program's other windows) and frames it
// then, and Qt may learn the frame without the window moving at all; so the window is centred
// again at its first exposure, and whenever its frame or its size changes until the frame is
// known. Without a manager the frame stays empty, and only a change of size (a box fitting its
// text) centres it again.
class FrameWatch : public QObject {
public:
    static constexpr const char* Name = "lorvane_frame_watch";

    explicit FrameWatch(QWidget* window)
        : QObject(window), window_(window), margins_(FrameMargins(window)), size_(window->size()) {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
        if (QWindow* handle = window->windowHandle()) {
            handle->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        const bool exposed = event->type() == QEvent::Expose && !exposed_ &&
                             window_->windowHandle() != nullptr &&
                             window_->windowHandle()->isExposed();
        if (!exposed && event->type() != QEvent::Move && event->type() != QEvent::Resize) {
            return false;
        }
        const QMargins margins = FrameMargins(window_);
        if (!exposed && margins == margins_ && window_->size() == size_) {
            return false;
        }
        exposed_ = exposed_ || exposed;
        margins_ = margins;
        size_ = window_->size();
        MoveToCentre(window_);
        if (exposed_ && !margins.isNull()) {
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
    QMargins margins_;
    QSize size_;
    bool exposed_ = false;
};

} // namespace

void CenterOnScreen(QWidget* window) {
    MoveToCentre(window);
    if (window->findChild<QObject*>(QLatin1String(FrameWatch::Name), Qt::FindDirectChildrenOnly) ==
        nullptr) {
        new FrameWatch(window);
    }
}
