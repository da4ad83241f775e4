// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "WinExec.h"

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

bool HasService(QDBusConnection& bus) {
    QDBusConnectionInterface* daemon = bus.interface();
    if (daemon == nullptr) {
        return false;
    }
    if (daemon->isServiceRegistered(Service).value()) {
        return true;
    }
    // A notification daemon that the bus starts on the first call, as many desktops have it.
    const QDBusReply<QStringList> startable = daemon->activatableServiceNames();
    return startable.isValid() && startable.value().contains(Service);
}

} // namespace

void NotifyRefusedStart(const std::string& reason) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !HasService(bus)) {
        return;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(Service, Path, Service, "Notify");
    // Application name, no notification to replace, icon, summary, body, no actions, no hints,
    // the server's own timeout.
    notify << QStringLiteral("Lorvane") << 0u << QStringLiteral("dialog-error")
           << QStringLiteral("Программа не запущена (код ошибки 11)")
           << QString::fromStdString(reason) << QStringList() << QVariantMap() << -1;
    bus.send(notify);
}

void InstallRefusalNotifications() {
    SetRefusalListener(&NotifyRefusedStart);
}
