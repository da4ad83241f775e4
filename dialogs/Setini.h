// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "FormReference.h"
#include "Forms.h"
#include "ui_Setini.h"

// The settings-file editor: the whole of Lorvane.INI as plain text, written back on OK. Its
// components are the form description's (Ui::TDlgSetINI), as members.
class TDlgSetINI : public TDialogForm, public Ui::TDlgSetINI {
public:
    TDlgSetINI();
};

// Made at its first use.
extern FormReference<TDlgSetINI> DlgSetINI;

// Shows the dialog modally for ExeDir + SettingsFileName, the file's current content in the box.
// True when the user closed it with OK and the text was written back; false when it was closed
// any other way, the file untouched. A file that cannot be read, or is too large for the box,
// raises PlatformError and the dialog does not open. When the text cannot be written, the error
// is shown and the dialog opens again with the user's text, so that no edit is lost unasked.
bool EditIniFile(TDlgSetINI* Dialog);
