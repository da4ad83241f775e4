// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Setini.h"

#include <QLineEdit>

#include "BitBtn.h"
#include "Encoding.h"
#include "ErrorGuard.h"
#include "FormPalette.h"
#include "Memo.h"
#include "MessageDialogs.h"
#include "PlatformError.h"
#include "Settings.h"
#include "SharedState.h"
#include "TextRoutines.h"

FormReference<TDlgSetINI> DlgSetINI;

TDlgSetINI::TDlgSetINI() {
    // The form description cannot hold pixel heights; all four controls take the form's font,
    // set before they are made, so that none of them measures its text in the toolkit's default
    // face first, which would be loaded for nothing.
    setFont(PlatformFont("MS Sans Serif", -11, true));
    setupUi(this);
    setFixedSize(size());
    UseFormPalette(this);
    OKBtn->setFocus();
    ScaleForm(this, ScreenScale());
}

bool EditIniFile(TDlgSetINI* Dialog) {
    const ShortString fileName = ExeDir + SettingsFileName;
    // A name, shown as it is spelled; the memo's mapping of line breaks is for the file's text.
    Dialog->Edit1->setText(QString::fromStdString(Cp1251ToUtf8(fileName.View())));
    Dialog->Edit1->setCursorPosition(0);
    Dialog->Memo1->clear();
    if (FileFound(fileName)) {
        Dialog->Memo1->LoadFromFile(fileName);
    }
    for (;;) {
        Dialog->OKBtn->setFocus();
        if (Dialog->ShowModal() != mrOk) {
            return false;
        }
        try {
            Dialog->Memo1->SaveToFile(fileName);
            return true;
        } catch (const PlatformError& e) {
            // The text that could not be written is still in the box: after the error the user
            // gets it back, to copy it elsewhere or try again, and Cancel abandons it.
            ShowErrorBox(e.what());
        }
    }
}
