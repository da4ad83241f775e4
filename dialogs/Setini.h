// Lorvane — the suite's main menu.
#pragma once

#include "Forms.h"

class TDlgSetINI : public TDialogForm {
public:
    TDlgSetINI();
};

extern TDlgSetINI* DlgSetINI;
