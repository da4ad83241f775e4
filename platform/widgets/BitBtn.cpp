// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "BitBtn.h"

#include <QDialog>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "BuiltInImage.h"
#include "MessageDialogs.h"

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, &TBitBtn::EndModalShowing);
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    switch (kind) {
    case bkOK:
        setText(QStringLiteral("OK"));
        // Qt's own glyphs, compiled in: asking the icon theme for them costs milliseconds at each
        // start, and no installed theme has them.
        setIcon(BuiltInGlyph("OkGlyph"));
        setDefault(true);
        cancel_ = false;
        modalResult_ = mrOk;
        break;
    case bkCancel:
        setText(QStringLiteral("Cancel"));
        setIcon(BuiltInGlyph("CancelGlyph"));
        setDefault(false);
        cancel_ = true;
        modalResult_ = mrCancel;
        break;
    case bkCustom:
        break;
    }
    update();
}

void TBitBtn::SetMargin(int margin) {
    margin_ = margin;
    update();
}

void TBitBtn::SetSpacing(int spacing) {
    spacing_ = spacing;
    update();
}

void TBitBtn::EndModalShowing() {
    if (modalResult_ == 0) {
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window())) {
        dialog->done(modalResult_);
    }
}

void TBitBtn::keyPressEvent(QKeyEvent* event) {
    // Enter presses a button only when typed alone; with Shift, Ctrl or Alt it does nothing,
    // here or in the form.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter &&
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TBitBtn::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    // The old button placed glyph and caption inside its bevel, the pair shifted by a pixel
    // while the button is held down.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    QRect inner = rect().adjusted(frame, frame, -frame, -frame);
    if (isDown() || isChecked()) {
        inner.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                        style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }

    const QSize glyphSize = icon().isNull() ? QSize(0, 0) : iconSize();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    int margin = margin_;
    int spacing = (glyphSize.isEmpty() || text().isEmpty()) ? 0 : spacing_;
    if (margin < 0 && spacing < 0) {
        // Equal gaps left of the glyph, between glyph and caption, and right of the caption.
        margin = (inner.width() - glyphSize.width() - textWidth) / 3;
        spacing = margin;
    } else if (margin < 0) {
        margin = (inner.width() - glyphSize.width() - spacing - textWidth + 1) / 2;
    } else if (spacing < 0) {
        // The caption centred in the space between the glyph and the right edge.
        spacing = (inner.width() - margin - glyphSize.width() - textWidth) / 2;
    }
    const int glyphLeft = inner.left() + margin;
    const QRect textRect(glyphLeft + glyphSize.width() + spacing, inner.top(), textWidth,
                         inner.height());

    if (!glyphSize.isEmpty()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QPixmap glyph = icon().pixmap(glyphSize, devicePixelRatio(), mode);
        const int glyphTop = inner.top() + (inner.height() - glyphSize.height()) / 2;
        painter.drawPixmap(glyphLeft, glyphTop, glyph);
    }
    painter.drawItemText(textRect, Qt::AlignCenter | Qt::TextSingleLine, palette(), isEnabled(),
                         text(), QPalette::ButtonText);
}
