// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "BuiltInImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

namespace {

constexpr qsizetype HeaderWords = 5;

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

namespace {

// The program's icon, each pixmap made when its size is asked for and not kept: a platform that
// shows no window icon (Wayland, offscreen) never pays for them, and X11 only while it copies
// them into the window's property. Holding the sizes as pixmaps would add their pixels to the
// start's peak memory a second time, beside the stored ones.
class AppIconEngine final : public QIconEngine {
public:
    AppIconEngine() {
        // Picked by hand rather than by a name filter: QDir matches filters with regular
        // expressions, which would load and compile PCRE before the first frame for this alone.
        const QStringList names =
            QDir(QStringLiteral(":/assets/raw")).entryList(QDir::Files, QDir::Name);
        for (const QString& name : names) {
            if (name.startsWith(QLatin1String("AppIcon")) && name.endsWith(QLatin1String(".raw"))) {
                const QImage image = BuiltInImage(name.chopped(4).toLatin1().constData());
                if (!image.isNull()) {
                    sizes_.emplace(image.width(), name.chopped(4).toLatin1());
                }
            }
        }
    }

    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        QList<QSize> sizes;
        for (const auto& [side, name] : sizes_) {
            sizes.append(QSize(side, side));
        }
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        const auto stored = Nearest(size);
        if (stored == sizes_.end()) {
            return {};
        }
        // Every stored size is square.
        const int side = std::min({stored->first, size.width(), size.height()});
        return {side, side};
    }

    // Window icons are asked for in the normal mode only, so every mode gets the same pixels.
    QPixmap pixmap(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        const auto stored = Nearest(size);
        if (stored == sizes_.end()) {
            return {};
        }
        QImage image = BuiltInImage(stored->second.constData());
        if (image.width() > size.width() || image.height() > size.height()) {
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        return QPixmap::fromImage(image);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1;
        QPixmap shown = pixmap(rect.size() * ratio, mode, state);
        shown.setDevicePixelRatio(ratio);
        QRect target(QPoint(), (QSizeF(shown.size()) / ratio).toSize());
        target.moveCenter(rect.center());
        painter->drawPixmap(target, shown);
    }

    QIconEngine* clone() const override { return new AppIconEngine(*this); }
    QString key() const override { return QStringLiteral("LorvaneAppIconEngine"); }

private:
    // The smallest stored size that fills the size asked for, or the largest there is.
    std::map<int, QByteArray>::const_iterator Nearest(const QSize& size) const {
        const auto fills = sizes_.lower_bound(std::max(size.width(), size.height()));
        if (fills != sizes_.end() || sizes_.empty()) {
            return fills;
        }
        return std::prev(sizes_.end());
    }

    std::map<int, QByteArray> sizes_;
};

} // namespace

QIcon BuiltInAppIcon() {
    // One icon for every framed window, so that one that holds it already is known by its key.
    static const QIcon icon(new AppIconEngine);
    return icon;
}
