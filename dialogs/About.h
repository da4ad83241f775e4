// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "FormReference.h"
#include "Forms.h"
#include "ui_About.h"

// The About box: everything it shows and does comes from its form description, whose components
// (Ui::TAboutBox) are its members.
class TAboutBox : public TDialogForm, public Ui::TAboutBox {
public:
    TAboutBox();

    // The contact line, for whoever answers for the build: "E-mail: " and their address, or
    // their name or where to find the address when the address does not fit the line, or that
    // no address was given.
    void ShowContact(const QString& name, const QString& address);
};

// Made at its first use.
extern FormReference<TAboutBox> AboutBox;
