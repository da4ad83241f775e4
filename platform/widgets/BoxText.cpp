// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "BoxText.h"

#include <QFont>
#include <QFontDatabase>
#include <QRect>

namespace {

// The title bar's icon and its minimise, maximise and close buttons, with the gaps between them,
// are each about one line of the title font high and square; six lines leave room for them.
constexpr int TitleBarLinesBesideCaption = 6;

int WrappedHeight(const QFontMetrics& metrics, const QString& text, int width) {
    return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
}

} // namespace

int TextWidth(const QFontMetrics& metrics, const QString& text) {
    return metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, text).width();
}

int BalancedTextWidth(const QFontMetrics& metrics, const QString& text, int widest) {
    // Fewer lines never come from a narrower width, so the narrowest width with the widest
    // width's number of lines is found by bisection.
    const int lines = WrappedHeight(metrics, text, widest);
    int low = 1;
    int high = qMax(widest, 1);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (WrappedHeight(metrics, text, middle) <= lines) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return high;
}

int CaptionWidth(const QString& caption) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(caption) + TitleBarLinesBesideCaption * metrics.height();
}
