// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "Forms.h"

class TBitBtn;
class TImage;
class TLabel;
class TPanel;

// The About box: everything it shows and does comes from its form description. The fields are
// filled from it when the form is created.
class TAboutBox : public TDialogForm {
public:
    TAboutBox();

    TPanel* Panel1 = nullptr;
    TBitBtn* OKButton = nullptr;
    TImage* ProgramIcon = nullptr;
    TLabel* ProductName = nullptr;
    TLabel* Version = nullptr;
    TLabel* Copyright = nullptr;
    TLabel* Comments = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
};

extern TAboutBox* AboutBox;
