// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "BoxText.h"

#include <QFont>
#include <QFontDatabase>
#include <QRect>
#include <QStringView>
#include <QTextBoundaryFinder>

namespace {

// The title bar's icon and its minimise, maximise and close buttons, with the gaps between them,
// are each about one line of the title font high and square; six lines leave room for them.
constexpr int TitleBarLinesBesideCaption = 6;

constexpr QChar ZeroWidthSpace(0x200B);

int WrappedHeight(const QFontMetrics& metrics, const QString& text, int width) {
    return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
}

bool BreaksHere(QChar c) {
    return c == u' ' || c == u'\n' || c == ZeroWidthSpace;
}

// The pieces of the text that a line holds whole: what lies between blanks, line ends and the
// breaks that WithBreaksInWideWords put in. Each is given by its start and length.
template <typename Piece> void ForEachPiece(const QString& text, Piece piece) {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || BreaksHere(text[i])) {
            if (i > start) {
                piece(start, i - start);
            }
            start = i + 1;
        }
    }
}

} // namespace

int TextWidth(const QFontMetrics& metrics, const QString& text) {
    return metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, text).width();
}

QString WithBreaksInWideWords(const QFontMetrics& metrics, const QString& text, int width) {
    QString out;
    out.reserve(text.size() * 2);
    qsizetype copied = 0;
    ForEachPiece(text, [&](qsizetype start, qsizetype length) {
        const QString word = text.mid(start, length);
        if (TextWidth(metrics, word) <= width) {
            return;
        }
        out += QStringView(text).mid(copied, start - copied);
        // Between characters as the user sees them: never inside a surrogate pair or before a
        // combining mark.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
        qsizetype from = 0;
        for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < word.size();
             at = graphemes.toNextBoundary()) {
            out += QStringView(word).mid(from, at - from);
            out += ZeroWidthSpace;
            from = at;
        }
        out += QStringView(word).mid(from);
        copied = start + length;
    });
    out += QStringView(text).mid(copied);
    return out;
}

int BalancedTextWidth(const QFontMetrics& metrics, const QString& text, int widest) {
    // Fewer lines never come from a narrower width, so the narrowest width with the widest
    // width's number of lines is found by bisection. Narrower than a piece it must hold whole, a
    // line would not take more lines but let the piece stand out past the box's edge, cut off.
    const int lines = WrappedHeight(metrics, text, widest);
    int low = 1;
    ForEachPiece(text, [&](qsizetype start, qsizetype length) {
        low = qMax(low, TextWidth(metrics, text.mid(start, length)));
    });
    low = qMin(low, qMax(widest, 1));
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
