// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Label.h"

#include <QEvent>
#include <QPainter>

// Paints a caption itself and, with auto-size on, fits the widget to it. Changes of caption,
// wrapping or font pass through AdjustBounds(), which resizes to sizeHint(). Wrapped text is
// measured and painted with the same TextFlags(), so the measured height suits the lines drawn.
TLabel::TLabel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::SetCaption(const QString& caption) {
    caption_ = caption;
    AdjustBounds();
    update();
}

void TLabel::SetAlignment(Qt::Alignment alignment) {
    // Vertical bits are dropped, because TextFlags() puts the text at the top.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    AdjustBounds();
    update();
}

void TLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    update();
}

int TLabel::TextFlags() const {
    return static_cast<int>(alignment_) | Qt::AlignTop | Qt::TextExpandTabs |
           (wordWrap_ ? Qt::TextWordWrap : Qt::TextSingleLine);
}

QSize TLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    if (wordWrap_) {
        // Wrapping keeps the present width and finds only the height, so the width has to be set
        // before the caption. An empty caption still gets one line's height.
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width(), 0), TextFlags(), caption_);
        return {width(), qMax(bounds.height(), metrics.height())};
    }
    return {metrics.horizontalAdvance(caption_), metrics.height()};
}

void TLabel::AdjustBounds() {
    // The label keeps its top left corner, as the old one did for left-aligned text.
    if (autoSize_) {
        resize(sizeHint());
    }
}

void TLabel::changeEvent(QEvent* event) {
    // The new font measures differently, so the old bounds could cut the text off.
    if (event->type() == QEvent::FontChange) {
        AdjustBounds();
    }
    QWidget::changeEvent(event);
}

void TLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (!transparent_) {
        // The label's colour is its parent's, whose background shows everywhere else.
        const QWidget* below = parentWidget() != nullptr ? parentWidget() : this;
        painter.fillRect(rect(), below->palette().color(below->backgroundRole()));
    }
    // palette() follows the widget's state, so a disabled label takes the disabled text colour.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), TextFlags(), caption_);
}
