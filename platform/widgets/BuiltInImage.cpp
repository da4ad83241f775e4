// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "BuiltInImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QResource>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr int HeaderWords = 5;

quint32 Word(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

} // namespace

QImage BuiltInImage(const char* name) {
    const QResource resource(QStringLiteral(":/assets/raw/%1.raw").arg(QLatin1StringView(name)));
    if (!resource.isValid()) {
        return {};
    }
    const QByteArray bytes =
        resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                      static_cast<qsizetype>(resource.size()))
            : resource.uncompressedData();
    if (bytes.size() < HeaderWords * 4 || !bytes.startsWith("LRAW")) {
        return {};
    }
    const auto width = static_cast<int>(Word(bytes, 4));
    const auto height = static_cast<int>(Word(bytes, 8));
    const auto format = static_cast<QImage::Format>(Word(bytes, 12));
    const auto colors = static_cast<qsizetype>(Word(bytes, 16));
    const qsizetype pixelsAt = HeaderWords * 4 + colors * 4;
    if (bytes.size() < pixelsAt) {
        return {};
    }
    QList<QRgb> table(colors);
    for (qsizetype i = 0; i < colors; ++i) {
        table[i] = Word(bytes, HeaderWords * 4 + i * 4);
    }
    const auto* pixels = reinterpret_cast<const uchar*>(bytes.constData() + pixelsAt);
    const bool stored = resource.compressionAlgorithm() == QResource::NoCompression;
    // Stored pixels are read where they lie in the program's own image, which is never freed,
    // instead of being copied to the heap, where each copy would add to the start's peak memory
    // (a write to the image still copies it first). QImage reads its lines as 32-bit words, so a
    // resource that does not start on one is copied.
    if (stored && reinterpret_cast<quintptr>(pixels) % sizeof(quint32) == 0) {
        const QImage shape(1, 1, format);
        const qsizetype bytesPerLine =
            shape.isNull() ? 0 : ((qsizetype(width) * shape.depth() + 31) / 32) * 4;
        if (bytesPerLine == 0 || width <= 0 || height <= 0 ||
            bytes.size() != pixelsAt + bytesPerLine * height) {
            return {};
        }
        QImage image(pixels, width, height, bytesPerLine, format);
        image.setColorTable(table);
        return image;
    }
    QImage image(width, height, format);
    if (image.isNull() ||
        bytes.size() != pixelsAt + static_cast<qsizetype>(image.bytesPerLine()) * height) {
        return {};
    }
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(y), pixels + y * image.bytesPerLine(),
                    static_cast<std::size_t>(image.bytesPerLine()));
    }
    return image;
}

QIcon BuiltInGlyph(const char* name) {
    // One icon per glyph, shared by every button that shows it, and let go of before the
    // application object, which its pixmaps must not outlive.
    static std::map<std::string, QIcon> made;
    if (const auto found = made.find(name); found != made.end()) {
        return found->second;
    }
    if (made.empty()) {
        qAddPostRoutine([] { made.clear(); });
    }
    QIcon& icon = made[name];
    for (const int size : {16, 32, 128}) {
        const QImage image = BuiltInImage(
            QStringLiteral("%1%2").arg(QLatin1StringView(name)).arg(size).toLatin1().constData());
        if (!image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    return icon;
}

QIcon BuiltInAppIcon() {
    // Made once: the application and its main window hold the same icon, and a second set of
    // pixmaps of every size would be memory that the first frame pays for twice.
    static const QIcon icon = [] {
        QIcon sizes;
        // Picked by hand rather than by a name filter: QDir matches filters with regular
        // expressions, which would load and compile PCRE before the first frame for this alone.
        const QStringList names =
            QDir(QStringLiteral(":/assets/raw")).entryList(QDir::Files, QDir::Name);
        for (const QString& name : names) {
            if (!name.startsWith(QLatin1String("AppIcon")) ||
                !name.endsWith(QLatin1String(".raw"))) {
                continue;
            }
            const QImage image = BuiltInImage(name.chopped(4).toLatin1().constData());
            if (!image.isNull()) {
                sizes.addPixmap(QPixmap::fromImage(image));
            }
        }
        return sizes;
    }();
    return icon;
}
