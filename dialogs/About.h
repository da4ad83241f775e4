// Lorvane — the suite's main menu.
#pragma once

#include "Forms.h"

class TAboutBox : public TDialogForm {
public:
    TAboutBox();
};

extern TAboutBox* AboutBox;
