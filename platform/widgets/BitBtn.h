// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

// The bitmap button: a push button with a glyph left of its caption. Its kind settles caption,
// glyph, whether Enter or Esc presses it and the modal result it ends its form's showing with.
// The form description sets its properties by name, hence the property declarations.
class TBitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(TBitBtnKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)

public:
    enum TBitBtnKind { bkCustom, bkOK, bkCancel };
    Q_ENUM(TBitBtnKind)

    explicit TBitBtn(QWidget* parent = nullptr);

    // bkOK: caption "OK", the stock OK glyph, default button, modal result 1. bkCancel: caption
    // "Cancel", the stock Cancel glyph, cancel button (Esc presses it), modal result 2.
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);

    // Pixels between the button's inner edge and the glyph; -1 centres glyph and caption
    // together.
    int Margin() const { return margin_; }
    void SetMargin(int margin);

    // Pixels between glyph and caption; -1 centres the caption in the space right of the glyph.
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);

    // The form's cancel button: Esc pressed anywhere in the form presses it.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool cancel) { cancel_ = cancel; }

    // Nonzero: a press ends the modal showing of the button's dialog with this result.
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void EndModalShowing();

    TBitBtnKind kind_ = bkCustom;
    int margin_ = -1;
    int spacing_ = 4;
    bool cancel_ = false;
    int modalResult_ = 0;
};
