// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QFont>
#include <QMainWindow>
#include <functional>

// The component library's form conventions: fixed frames, centring on the screen at the first
// showing only, modal results 1 (OK) and 2 (Cancel), the old fonts at their pixel heights, and
// scaling of a form designed for 96 pixels per inch to the screen it opens on.

// "System" and "MS Sans Serif" are not installed; DejaVu Sans has the Cyrillic glyphs. A negative
// height is the character height in pixels, as the old form descriptions gave it.
QFont PlatformFont(const char* name, int height, bool bold = false);

// Screen metrics against the 96 pixels per inch that the forms were designed for.
double ScreenScale();

// Scales every child's geometry and font of a form laid out at 96 pixels per inch.
void ScaleForm(QWidget* form, double factor);

// A dialog form: fixed dialog frame with title bar and close box, shown modally.
class TDialogForm : public QDialog {
public:
    explicit TDialogForm(QWidget* parent = nullptr);

    // Shows the form modally and returns its modal result: 1 OK, 2 Cancel or closed.
    int ShowModal();

protected:
    void reject() override; // the close box and Alt+F4 give Cancel (2)
    // Esc presses the form's cancel button (a child whose "Cancel" property is true) and does
    // nothing in a form without one, as in the old forms.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};

// The main window: fixed single frame, system menu and minimise box, closing ends the program.
class TMainForm : public QMainWindow {
public:
    explicit TMainForm(QWidget* parent = nullptr);

    // Asked before the window closes; CanClose starts true.
    std::function<void(QObject* Sender, bool& CanClose)> OnCloseQuery;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};
