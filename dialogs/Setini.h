// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "Forms.h"

class QLineEdit;
class TBitBtn;
class TMemo;

// The settings-file editor: the whole of Lorvane.INI as plain text, written back on OK. The
// fields are filled from the form description when the form is created.
class TDlgSetINI : public TDialogForm {
public:
    TDlgSetINI();

    TBitBtn* OKBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;
    TMemo* Memo1 = nullptr;
    QLineEdit* Edit1 = nullptr;
};

extern TDlgSetINI* DlgSetINI;

// Shows the dialog modally for ExeDir + SettingsFileName, the file's current content in the box.
// True when the user closed it with OK and the text was written back; false when it was closed
// any other way, the file untouched. A file that cannot be read, or is too large for the box,
// raises PlatformError and the dialog does not open. When the text cannot be written, the error
// is shown and the dialog opens again with the user's text, so that no edit is lost unasked.
bool EditIniFile(TDlgSetINI* Dialog);
