// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// Gives a window that is being shown the program's icon, on its native window only. On X11, Qt
// sends a widget window's icon when the native window is made and again right after, and a
// widget's icon, or the application's, is inherited by every window made from it, the menus and
// tooltips too, which no window manager shows an icon for. Set on the native window once it is
// made and before it is mapped, the icon is sent once, and for the windows that are framed only.
void SetProgramIcon(QWidget* window);
