// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Panel.h"

#include <QPainter>

namespace {

// Draws one bevel just inside the rectangle and shrinks the rectangle past it. As in the old
// three-dimensional frames, the top-right and bottom-left corner pixels belong to the lower-right
// colour.
void DrawBevel(QPainter& painter, QRect& r, TPanel::TBevelCut cut, int width,
               const QPalette& palette) {
    if (cut == TPanel::bvNone) {
        return;
    }
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor topLeft = cut == TPanel::bvLowered ? dark : light;
    const QColor bottomRight = cut == TPanel::bvLowered ? light : dark;
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        painter.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent) {}

void TPanel::SetBevelOuter(TBevelCut cut) {
    bevelOuter_ = cut;
    update();
}

void TPanel::SetBevelInner(TBevelCut cut) {
    bevelInner_ = cut;
    update();
}

void TPanel::SetBevelWidth(int width) {
    bevelWidth_ = width < 1 ? 1 : width;
    update();
}

QRect TPanel::ClientRect() const {
    const int inset =
        ((bevelOuter_ != bvNone ? 1 : 0) + (bevelInner_ != bvNone ? 1 : 0)) * bevelWidth_;
    return rect().adjusted(inset, inset, -inset, -inset);
}

void TPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    QRect r = rect();
    DrawBevel(painter, r, bevelOuter_, bevelWidth_, palette());
    DrawBevel(painter, r, bevelInner_, bevelWidth_, palette());
}
