// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "Application.h"
#include "Forms.h"
#include "ui_About.h"

// The About box: everything it shows and does comes from its form description, whose components
// (Ui::TAboutBox) are its members.
class TAboutBox : public TDialogForm, public Ui::TAboutBox {
public:
    TAboutBox();

    // The contact line: "E-mail: " and the address, in the window's font or, for a long
    // address, a smaller one that fits the panel, never below MinimumContactPixels.
    void ShowContact(const QString& address);
    static constexpr int MinimumContactPixels = 8;
};

// Made at its first use.
extern FormReference<TAboutBox> AboutBox;
