// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// Decodes a picture once, at build time, into the raw form that BuiltInImage reads: any read
// through Qt's image reader at run time loads every image plug-in (and libjpeg), whatever the
// format. The build machine's byte order is kept, as the program is built where it runs. Usage:
// lorvane_raw_image INPUT OUTPUT, where INPUT may also name one of Qt's own resources
// (":/qt-project.org/...").
#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    // The stock button glyphs live in Qt Widgets' resources, which are there once it is loaded.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    QByteArray out("LRAW");
    auto put = [&out](quint32 value) {
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    put(static_cast<quint32>(image.width()));
    put(static_cast<quint32>(image.height()));
    put(static_cast<quint32>(image.format()));
    put(static_cast<quint32>(image.colorCount()));
    for (const QRgb color : image.colorTable()) {
        put(color);
    }
    for (int y = 0; y < image.height(); ++y) {
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.bytesPerLine());
    }
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
