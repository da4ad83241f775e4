// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QImage>

// The pictures compiled into the program, decoded at build time (assets/make/RawImage.cpp) and
// read here without Qt's image reader, which would load every image plug-in: "Picture",
// "ProgramIcon", the program's icon "AppIcon" at each size that window managers read
// (LORVANE_WINDOW_ICON_SIZES: "AppIcon16" to "AppIcon128"), and the stock glyphs "OkGlyph" and
// "CancelGlyph" at 16, 32 and 128 pixels. A name that the build did not make gives a null image.
QImage BuiltInImage(const char* name);

// The program's icon at every size the build made, for the windows: a title bar, a task list and
// a window switcher each pick the size they need instead of scaling the 32-pixel one.
QIcon BuiltInAppIcon();

// The stock glyph at each of its sizes, as Qt's style gives it when no icon theme has one.
QIcon BuiltInGlyph(const char* name);
