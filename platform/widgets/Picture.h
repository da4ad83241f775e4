// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>

#include "ShortString.h"

// The largest picture kept when its control's size is not known: any larger one is sampled down.
inline constexpr QSize PictureSizeLimit{4096, 4096};

// The picture object's load from a file: the kind of graphic is picked by the file name's
// extension; a .BMP is read as a Windows bitmap, sampled down to at most atMost (the size it is
// shown at). Raises PlatformError when the file cannot be opened, the extension is unknown, or
// the bitmap is not valid (also when it is larger than any day picture needs, MaxBitmapBytes).
QImage LoadPictureFromFile(const ShortString& dosName, QSize atMost = PictureSizeLimit);
