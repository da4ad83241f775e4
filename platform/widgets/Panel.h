// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// The component library's panel: a plain area in the button-face colour, framed by an outer and
// an inner bevel in the classic three-dimensional style. A lowered bevel is dark at the top and
// left and light at the bottom and right, so the area seems pressed into the window; a raised one
// is the other way round.
class TPanel : public QWidget {
    Q_OBJECT
    // Settable from the form descriptions (stdset="0"), as the old designer stored them.
    Q_PROPERTY(TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)

public:
    enum TBevelCut { bvNone, bvLowered, bvRaised };
    Q_ENUM(TBevelCut)

    explicit TPanel(QWidget* parent = nullptr);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut cut);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);

    // The area inside the bevels, which a child aligned to the whole client area fills.
    QRect ClientRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
};
