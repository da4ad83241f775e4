// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Centres a window on the screen it is on, its frame included. A window manager frames a window
// only after it is mapped, so the window is centred again once its frame is known; a move by the
// user after that is left alone.
void CenterOnScreen(QWidget* window);
