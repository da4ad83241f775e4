// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Picture.h"

#include <optional>

#include "CaseRule.h"
#include "FileDescriptors.h"
#include "ModuleName.h"
#include "PlatformError.h"
#include "WindowsBitmap.h"

namespace {

// Loads a picture through three checks in turn: the name's extension must be BMP in either case,
// the DOS path must map to a file that opens, and its content must read as a bitmap. Each failure
// raises PlatformError with its own message, and the extension is judged before the disk is
// touched.
std::string Extension(std::string_view name) {
    const auto dot = name.find_last_of('.');
    const auto sep = name.find_last_of("\\:");
    // A dot before the last separator belongs to a directory: in C:\A.B\PIC the dot lies at 4 and
    // the separator at 6, so the extension is empty.
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) {
        return {};
    }
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) {
        c = static_cast<char>(UpCase1251(static_cast<unsigned char>(c)));
    }
    return ext;
}

} // namespace

QImage LoadPictureFromFile(const ShortString& dosName, QSize atMost) {
    const std::string ext = Extension(dosName.View());
    if (ext != "BMP") {
        throw PlatformError(FormatMessage1("Unknown picture file extension (.%s)", ext));
    }
    // Opened as the file test found it, so that what another user swaps in after the test (a
    // link to a device, whose open alone may act) is never opened.
    const auto host = DosToHostPath(dosName.View());
    const UniqueFd file(host ? OpenFileForReading(*host) : -1);
    if (file.Get() < 0) {
        throw PlatformError(FormatMessage1("Cannot open file %s", dosName.View()));
    }
    // A control not yet laid out still gets a picture, of one pixel at least.
    std::optional<QImage> image = ReadWindowsBitmap(file.Get(), atMost.expandedTo(QSize(1, 1)));
    if (!image) {
        throw PlatformError("Bitmap image is not valid");
    }
    return *std::move(image);
}
