// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Centring.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// The widget keeps the frame it learned at its last move or resize (an empty one, when the manager
// had not framed the window yet) and takes no note of a frame added later around a window that
// stays where it is; the native window reads the manager's _NET_FRAME_EXTENTS again whenever they
// change.
QMargins FrameMargins(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (handle != nullptr && handle->handle() != nullptr) {
        return handle->frameMargins();
    }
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
    const QMargins margins = FrameMargins(window);
    QRect frame = window->geometry().marginsAdded(margins);
    frame.moveCenter(screen->availableGeometry().center());
    // QWidget::move places the frame by the widget's own idea of it, which may be the stale one;
    // the inner corner it is given lands where the true frame needs it.
    const QPoint inner = frame.topLeft() + QPoint(margins.left(), margins.top());
    window->move(inner - (window->geometry().topLeft() - window->pos()));
}

bool Centred(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        return true;
    }
    const QRect frame = window->geometry().marginsAdded(FrameMargins(window));
    const QPoint off = frame.center() - screen->availableGeometry().center();
    return qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1;
}

// Follows a centred window for a moment after it shows, until it is seen centred with its frame.
// A manager frames a window when it maps it and may place it where it likes (openbox centres a
// dialog over the program's other windows); Qt learns of both a little later, with no event that
// says the frame is known, and may even take a move to where it still believes the window is for
// no move at all. So the window is looked at every few milliseconds and centred again while it
// stands off the centre. Without a manager the frame stays empty and the first centring was
// right; the follow-up ends after a while either way, so a manager that will not have the window
// in the centre gets no fight, and a window moved by the user later is left where it is put.
class FrameWatch : public QObject {
public:
    static constexpr const char* Name = "lorvane_frame_watch";

    explicit FrameWatch(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QLatin1String(Name));
        started_.start();
        timer_.setInterval(LookEveryMs);
        connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
        timer_.start();
    }

private:
    static constexpr int LookEveryMs = 20;
    static constexpr int FollowForMs = 2000;
    static constexpr int WaitForMappingMs = 10000;

    void Look() {
        // The time counts from the window's mapping, which a busy machine may delay.
        const QWindow* handle = window_->windowHandle();
        if (!mapped_ && handle != nullptr && handle->isExposed()) {
            mapped_ = true;
            started_.restart();
        }
        if (started_.elapsed() > (mapped_ ? FollowForMs : WaitForMappingMs)) {
            deleteLater();
            return;
        }
        if (!mapped_ || !window_->isVisible()) {
            return;
        }
        if (!Centred(window_)) {
            MoveToCentre(window_);
        } else if (!FrameMargins(window_).isNull()) {
            deleteLater();
        }
    }

    QWidget* window_;
    QTimer timer_;
    QElapsedTimer started_;
    bool mapped_ = false;
};

} // namespace

void CenterOnScreen(QWidget* window) {
    MoveToCentre(window);
    // Only on X11 does a manager frame and place a window after the window has placed itself;
    // elsewhere the first centring stands (offscreen) or the compositor places it (Wayland).
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        window->findChild<QObject*>(QLatin1String(FrameWatch::Name), Qt::FindDirectChildrenOnly) ==
            nullptr) {
        new FrameWatch(window);
    }
}
