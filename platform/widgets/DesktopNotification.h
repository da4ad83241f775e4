// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Why a program could not be started, told to a desktop user, who has no terminal to read
// standard error on: a notification through the session's freedesktop notification service
// (org.freedesktop.Notifications on the session bus), when the session has one running or
// ready to start; nothing when it has none. It does not wait for the service's answer.
void NotifyRefusedStart(const std::string& reason);

// Makes every refused start (WinExec's refusal listener) a notification.
void InstallRefusalNotifications();
