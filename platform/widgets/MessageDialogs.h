// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "PlatformError.h"

// The component library's message dialogs, without any toolkit in the interface, so that the
// system's plain routines can show them. Every box is modal, centred on the screen and has one
// OK button; texts are Windows-1251.

enum class TMsgDlgType { mtError, mtInformation };

constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// Error: caption "Error", stop icon. Information: caption "Information", information icon. The
// button reads "&OK". Returns the modal result.
int MessageDlg(std::string_view Msg, TMsgDlgType DlgType, int HelpCtx = 0);

// The plain box: no icon, the executable's file name as caption.
void ShowMessage(std::string_view Msg);

// The platform error box around event handlers: caption the application title (at most 63
// characters), stop icon, the message followed by ".", the button "OK".
void ShowErrorBox(std::string_view cp1251Message);
// The same box for a platform error, whose name may be one that Windows-1251 cannot spell.
void ShowErrorBox(const PlatformError& error);
