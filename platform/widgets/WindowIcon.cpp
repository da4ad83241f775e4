// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "WindowIcon.h"

#include <QIcon>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include "BuiltInImage.h"

namespace {

// Qt makes a hidden dialog's native window again when it is next shown, and sends the icon that
// the window holds at the making and the widget's (none) right after: the icon is let go of with
// the native window, for the next one to be sent it once, when it is shown.
class IconRelease final : public QObject {
public:
    explicit IconRelease(QWindow* window) : QObject(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            static_cast<QWindow*>(watched)->setIcon(QIcon());
        }
        return false;
    }
};

} // namespace

void SetProgramIcon(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (handle == nullptr) {
        return;
    }
    const QIcon icon = BuiltInAppIcon();
    // A window shown again after a minimising still holds it.
    if (handle->icon().cacheKey() != icon.cacheKey()) {
        handle->setIcon(icon);
    }
    if (handle->findChild<IconRelease*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        handle->installEventFilter(new IconRelease(handle));
    }
}
