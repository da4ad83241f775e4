// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

// The component library's image control: shows a picture, drawn at its top-left corner or, with
// Stretch on, scaled to the control's whole rectangle without keeping the picture's aspect. Every
// mouse-button press over it is reported with the button, the keys held and the position.
class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)

public:
    explicit TImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);

    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);

signals:
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    QImage drawn_;
    bool stretch_ = false;
};
