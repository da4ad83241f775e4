// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

// Our own painted controls (TLabel, TImage, TPanel) are plain widgets to Qt, which would tell
// assistive technology nothing about them. This makes Qt's accessibility describe them as what
// they are: a label is static text that reads its caption, an image a graphic, a panel a group.
// The names of images and panels come from the form descriptions (accessibleName).
void InstallAccessibleControls();
