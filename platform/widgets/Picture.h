// Lorvane — the suite's main menu.
#pragma once

#include <QImage>

#include "ShortString.h"

// The picture object's load from a file: the kind of graphic is picked by the file name's
// extension; a .BMP is read as a Windows bitmap. Raises PlatformError when the file cannot be
// opened, the extension is unknown, or the bitmap is not valid.
QImage LoadPictureFromFile(const ShortString& dosName);
