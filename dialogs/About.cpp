// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "About.h"

#include <QImage>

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

    OKButton->setFocus();
    ScaleForm(this, ScreenScale());
}
