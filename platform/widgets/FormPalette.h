// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QPalette>

class QWidget;

// The colours of the program's windows. Their texts are black as the forms describe them, which
// needs a light ground: under a dark desktop theme the desktop's palette would put that text on
// dark grey. The palette is Qt's own light one, which these windows show where the desktop names
// none, so that nothing changes there.
QPalette FormPalette();

// Gives a form our palette under the colours its form description sets itself; its controls
// inherit it, drop-down menus too where they take the form's font and palette.
void UseFormPalette(QWidget* form);
