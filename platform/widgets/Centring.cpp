// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Centring.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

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

// The _NET_FRAME_EXTENTS atom of the X server the program talks to: the manager sets this
// property of a window when it frames it.
xcb_atom_t FrameExtentsAtom() {
    static const xcb_atom_t atom = [] {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr || x11->connection() == nullptr) {
            return static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        }
        constexpr char Name[] = "_NET_FRAME_EXTENTS";
        xcb_connection_t* connection = x11->connection();
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, sizeof Name - 1, Name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t found =
            reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }();
    return atom;
}

// Follows a centred window for a moment after it shows, until it is seen centred with its frame.
// A manager frames a window when it maps it and may place it where it likes (openbox centres a
// dialog over the program's other windows); Qt learns of both a little later, and may even take
// a move to where it still believes the window is for no move at all. So the window is looked at
// again whenever something it is centred by changes: when it is shown on the screen, moved or
// resized, and when the manager sets its frame (a property of the window, of which Qt tells
// nothing, so the X events are watched for it). Between those nothing runs. Without a manager
// the frame stays empty and the first centring was right; the follow-up ends a while after the
// mapping either way, so a manager that will not have the window in the centre gets no fight,
// and a window moved by the user later is left where it is put.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
public:
    static constexpr const char* Name = "lorvane_frame_watch";

    explicit FrameWatch(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QLatin1String(Name));
        started_.start();
        frameExtents_ = FrameExtentsAtom();
        window_->installEventFilter(this);
        if (QWindow* handle = window_->windowHandle()) {
            handle_ = handle;
            handle->installEventFilter(this);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
        LookSoon();
    }

    ~FrameWatch() override {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->removeNativeEventFilter(this);
        }
    }

    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((watched == window_ && (type == QEvent::Move || type == QEvent::Resize)) ||
            (watched == handle_ && type == QEvent::Expose)) {
            LookSoon();
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (frameExtents_ == XCB_ATOM_NONE || handle_ == nullptr ||
            eventType != QByteArrayLiteral("xcb_generic_event_t")) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (change->atom == frameExtents_ && change->window == handle_->winId()) {
                LookSoon();
            }
        }
        return false;
    }

private:
    static constexpr int FollowForMs = 2000;
    static constexpr int WaitForMappingMs = 10000;
    // A manager that keeps putting the window back is not fought for long.
    static constexpr int MaxMoves = 20;

    // After the event has been handled, so that Qt has taken the new geometry or frame.
    void LookSoon() {
        if (!lookDue_) {
            lookDue_ = true;
            QMetaObject::invokeMethod(
                this, [this] { Look(); }, Qt::QueuedConnection);
        }
    }

    void Look() {
        lookDue_ = false;
        // The time counts from the window's mapping, which a busy machine may delay.
        if (!mapped_ && handle_ != nullptr && handle_->isExposed()) {
            mapped_ = true;
            started_.restart();
        }
        if (started_.elapsed() > (mapped_ ? FollowForMs : WaitForMappingMs) || moves_ > MaxMoves) {
            deleteLater();
            return;
        }
        if (!mapped_ || !window_->isVisible()) {
            return;
        }
        if (!Centred(window_)) {
            ++moves_;
            MoveToCentre(window_);
        } else if (!FrameMargins(window_).isNull()) {
            deleteLater();
        }
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    QElapsedTimer started_;
    xcb_atom_t frameExtents_ = XCB_ATOM_NONE;
    bool mapped_ = false;
    bool lookDue_ = false;
    int moves_ = 0;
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
