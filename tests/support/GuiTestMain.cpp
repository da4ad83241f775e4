// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// GoogleTest programs whose cases show message boxes need an application object on the offscreen
// platform; the programs named *GuiTest.cpp are built with this main.
#include <gtest/gtest.h>

#include "Application.h"
#include "Texts.h"

int main(int argc, char** argv) {
    // CTest lists the cases before it runs them, outside the tests' own environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    application.SetTitle(Texts::ApplicationTitle());
    return RUN_ALL_TESTS();
}
