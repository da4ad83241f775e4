// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// The static text of the old forms. An opaque label first fills its rectangle with its parent's
// colour, a transparent one draws only its glyphs over whatever lies beneath, so that labels
// placed over one another paint in their creation order. With AutoSize the label is as large as
// its text (the width kept when it wraps); without it the text is clipped to the rectangle. The
// text's colour is the palette's WindowText. The form description sets the properties by name.
class TLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

public:
    explicit TLabel(QWidget* parent = nullptr);

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    // Horizontal alignment of each line: left (the default), centre or right.
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    // Breaks the text into lines at blanks to fit the width.
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int TextFlags() const;
    void AdjustBounds();

    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
};
