// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "About.h"

#include <QFontMetrics>
#include <QImage>
#include <QString>

#include "BitBtn.h"
#include "BuiltInImage.h"
#include "FormPalette.h"
#include "Image.h"
#include "Label.h"
#include "Panel.h"
#include "ScreenText.h"
#include "Texts.h"

FormReference<TAboutBox> AboutBox;

TAboutBox::TAboutBox() {
    // The old System face had a bold weight only, so its regular and bold texts were the same
    // glyphs at the same widths; the two copies of the contact line rely on that to lie one
    // pixel apart along their whole length. The installed face has a real regular weight, which
    // would leave the copies drifting apart, so the window's System font is its bold. It is set
    // before the controls are made, so that the labels, which size themselves to their text as
    // the form description gives it, measure it in a font they will keep instead of first loading
    // the toolkit's default face (Label1 takes the window's font through Panel1).
    setFont(PlatformFont("System", -13, true));
    setupUi(this);
    setFixedSize(size());
    UseFormPalette(this);

    // What the form description cannot hold: fonts at their pixel heights, the stored picture,
    // and the copyright notice, which has its one spelling among the program's texts.
    const QFont labelFont = PlatformFont("MS Sans Serif", -11, true);
    for (QWidget* control : {static_cast<QWidget*>(OKButton), static_cast<QWidget*>(ProductName),
                             static_cast<QWidget*>(Version), static_cast<QWidget*>(Copyright),
                             static_cast<QWidget*>(Comments)}) {
        control->setFont(labelFont);
    }
    Label2->setFont(PlatformFont("System", -13, true));
    ProgramIcon->SetPicture(BuiltInImage("ProgramIcon"));
    Copyright->SetCaption(FileTextToScreen(Texts::CopyrightNotice().View()));
    // Whoever answers for this build, as the build names them; a build without an address says
    // so rather than show one that reaches no one.
    ShowContact(QStringLiteral(LORVANE_CONTACT_NAME), QStringLiteral(LORVANE_CONTACT_ADDRESS));

    OKButton->setFocus();
    ScaleForm(this, ScreenScale());
}

void TAboutBox::ShowContact(const QString& name, const QString& address) {
    // One line in the window's font, both copies one pixel apart, inside the panel: the address
    // where it fits; else who answers for the build, by name; else where their address is. An
    // address cut short, or in letters too small to read, reaches no one.
    const int room = Panel1->width() - 2 * Label1->x() - (Label2->x() - Label1->x());
    const QFontMetrics metrics(font());
    const auto fits = [&](const QString& line) { return metrics.horizontalAdvance(line) <= room; };
    QString line = QStringLiteral("E-mail: не указан");
    if (!address.isEmpty()) {
        line = QStringLiteral("E-mail: ") + address;
        if (!fits(line)) {
            line = QStringLiteral("Сборка: ") + name;
        }
        if (name.isEmpty() || !fits(line)) {
            line = QStringLiteral("E-mail: см. сведения о пакете");
        }
    }
    Label1->SetCaption(line);
    Label2->SetCaption(line);
}
