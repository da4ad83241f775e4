// Lorvane — the suite's main menu.
#include "Picture.h"

#include <QByteArray>

#include "AtomicFile.h"
#include "CaseRule.h"
#include "DosNames.h"
#include "PlatformError.h"

namespace {

std::string Extension(std::string_view name) {
    const auto dot = name.find_last_of('.');
    const auto sep = name.find_last_of("\\:");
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

QImage LoadPictureFromFile(const ShortString& dosName) {
    const std::string ext = Extension(dosName.View());
    if (ext != "BMP") {
        throw PlatformError(FormatMessage1("Unknown picture file extension (.%s)", ext));
    }
    const auto host = DosToHostPath(dosName.View());
    std::string bytes;
    if (!host || !ReadWholeFile(*host, bytes)) {
        throw PlatformError(FormatMessage1("Cannot open file %s", dosName.View()));
    }
    QImage image;
    // Only the Windows bitmap reader is asked, whatever the bytes look like; its dimension and
    // allocation checks refuse a header that promises a gigantic picture.
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M' ||
        !image.loadFromData(QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())),
                            "BMP")) {
        throw PlatformError("Bitmap image is not valid");
    }
    return image;
}
