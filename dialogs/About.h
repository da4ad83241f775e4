// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "Application.h"
#include "Forms.h"
#include "ui_About.h"

// The About box: everything it shows and does comes from its form description, whose components
// (Ui::TAboutBox) are its members.
class TAboutBox : public TDialogForm, public Ui::TAboutBox {
public:
    TAboutBox();
};

// Made at its first use.
extern FormReference<TAboutBox> AboutBox;
