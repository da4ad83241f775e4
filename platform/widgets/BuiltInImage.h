// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QImage>

// The pictures compiled into the program, decoded at build time (assets/make/RawImage.cpp) and
// read here without Qt's image reader, which would load every image plug-in: "Picture",
// "ProgramIcon", the program's icon "AppIcon" at every size the package installs ("AppIcon16" to
// "AppIcon256"), and the stock glyphs "OkGlyph" and "CancelGlyph" at 16, 32 and 128 pixels. A
// name that the build did not make gives a null image.
QImage BuiltInImage(const char* name);

// The program's icon at every size the build made, for the windows: a task switcher or a title
// bar on a scaled screen picks the size it needs instead of scaling the 32-pixel one.
QIcon BuiltInAppIcon();

// The stock glyph at each of its sizes, as Qt's style gives it when no icon theme has one.
QIcon BuiltInGlyph(const char* name);
