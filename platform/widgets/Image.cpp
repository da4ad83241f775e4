// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Image.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    // A palette picture would be converted on every paint, on the painter's pool threads; the
    // picture keeps its own format for those who read it back.
    const QImage::Format drawn =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    drawn_ =
        picture.isNull() || picture.format() == drawn ? picture : picture.convertToFormat(drawn);
    update();
}

void TImage::SetStretch(bool stretch) {
    stretch_ = stretch;
    update();
}

void TImage::paintEvent(QPaintEvent* /*event*/) {
    if (drawn_.isNull()) {
        return;
    }
    QPainter painter(this);
    if (stretch_) {
        painter.drawImage(rect(), drawn_);
    } else {
        painter.drawImage(QPoint(0, 0), drawn_);
    }
}

void TImage::mousePressEvent(QMouseEvent* event) {
    // The second press of a double click arrives here too (QWidget's double-click handler
    // forwards it), so every press is reported, as the old control did.
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}
