// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Forms.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <cmath>

#include "Application.h"
#include "Centring.h"
#include "ErrorGuard.h"
#include "WindowIcon.h"

namespace {
// Gives forms laid out at 96 pixels per inch their fonts, scale, window frames and closing rules.
// PlatformFont() sets heights in pixels, which ScaleForm() relies on, since it leaves a font
// without a pixel size alone. Both form classes centre themselves at their first show event.
// Dismissing a dialog ends its modal loop with 2, while the main window asks OnCloseQuery before
// it closes and stops the application.
constexpr double DesignDpi = 96.0;
}

// The name is ignored and the sign of the height dropped, so -11 gives 11 pixels. The height must
// not be 0, which QFont refuses as a pixel size.
QFont PlatformFont(const char* /*name*/, int height, bool bold) {
    // Both old faces were sans-serif screen fonts; DejaVu Sans is installed with the program and
    // has the Cyrillic glyphs. The family list lets the system substitute if it is missing.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    font.setPixelSize(std::abs(height));
    font.setBold(bold);
    return font;
}

// 120 dots per inch give 1.25; without a screen, 1.0 makes ScaleForm() return at once.
double ScreenScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return 1.0;
    }
    return screen->logicalDotsPerInchY() / DesignDpi;
}

// Works from the current geometry and fonts, so a second call scales the form again. At 1.25 a
// child at x 10 goes to 12.5, rounded to 13.
void ScaleForm(QWidget* form, double factor) {
    if (std::abs(factor - 1.0) < 0.01) {
        return;
    }
    auto scaled = [factor](int v) { return static_cast<int>(std::lround(v * factor)); };
    auto scaleFont = [&](QWidget* w) {
        QFont f = w->font();
        if (f.pixelSize() > 0) {
            f.setPixelSize(scaled(f.pixelSize()));
            w->setFont(f);
        }
    };
    for (QWidget* child : form->findChildren<QWidget*>()) {
        const QRect g = child->geometry();
        child->setGeometry(scaled(g.x()), scaled(g.y()), scaled(g.width()), scaled(g.height()));
        // A child without a font of its own inherits a scaled one; scaling it here as well could
        // enlarge it twice.
        if (child->testAttribute(Qt::WA_SetFont)) {
            scaleFont(child);
        }
    }
    scaleFont(form);
    const QSize min = form->minimumSize();
    const QSize max = form->maximumSize();
    // Equal limits mark a fixed-size form; one that can be resized keeps its size and limits.
    if (min == max) {
        form->setFixedSize(scaled(min.width()), scaled(min.height()));
    }
}

TDialogForm::TDialogForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {}

int TDialogForm::ShowModal() {
    return exec();
}

void TDialogForm::reject() {
    // QDialog's own reject() would make exec() return 0.
    done(2);
}

void TDialogForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Kept from QDialog, which would reject the form on Esc even where no cancel button can be
    // pressed.
    event->accept();
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (button->property("Cancel").toBool() && button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
    }
}

void TDialogForm::showEvent(QShowEvent* event) {
    // Only the first showing is centred; later ones keep the place where the user left it.
    if (!shown_) {
        shown_ = true;
        CenterOnScreen(this);
    }
    SetProgramIcon(this);
    QDialog::showEvent(event);
}

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {}

void TMainForm::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    const bool completed = Guard([&] {
        if (OnCloseQuery) {
            OnCloseQuery(this, canClose);
        }
    });
    // A query that threw may have left canClose true, so its completion is checked too.
    if (!completed || !canClose) {
        event->ignore();
        return;
    }
    event->accept();
    if (Application != nullptr && Application->MainForm() == this) {
        Application->Terminate();
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        CenterOnScreen(this);
    }
    SetProgramIcon(this);
    QMainWindow::showEvent(event);
}
