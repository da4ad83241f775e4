// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <exception>
#include <string_view>
#include <utility>

#include "MessageDialogs.h"

// Qt lets no exception pass through its event loop, so every event handler of the program runs
// inside Guard: an error raised in it ends the handler, is shown in the platform error box, and
// the loop goes on, as the old application object did around every handler.

void ShowException(const std::exception_ptr& error);

// True when the handler ran to its end, false when an error ended it.
template <typename Handler> bool Guard(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

// connect() with the handler run inside Guard. The context object ends the connection with it.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, const QObject* context,
                                       Handler handler) {
    return QObject::connect(sender, signal, context, [handler](auto&&... args) {
        Guard([&] { handler(std::forward<decltype(args)>(args)...); });
    });
}
