// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

#include "Application.h"
#include "ErrorGuard.h"
#include "FormReference.h"
#include "ModalScript.h"
#include "PlatformError.h"

namespace {

// A form whose first making fails, as one does whose resources cannot be had for a moment.
class FailsOnceForm : public QWidget {
public:
    static inline int Makings = 0;

    FailsOnceForm() {
        if (++Makings == 1) {
            throw PlatformError("The form cannot be made");
        }
    }
};

} // namespace

// The command that first uses the reference ends in the error box, as a handler's error does, and
// leaves no half-made form: the next use makes the form, once, and the application owns it.
TEST(FormReferenceGuiTest, AFormWhoseMakingFailedIsMadeAtTheNextUse) {
    // Static: the application forgets the references it made for when it ends, after the test.
    static FormReference<FailsOnceForm> reference;
    Application->CreateForm(reference);
    const qsizetype before = QApplication::topLevelWidgets().size();

    SeenBox seen;
    {
        const ModalScript script({CloseBox(seen)});
        EXPECT_FALSE(Guard([&] { reference.Made()->show(); }));
    }
    EXPECT_EQ(seen.Text.toStdString(), "The form cannot be made.");
    EXPECT_EQ(reference.IfMade(), nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);

    FailsOnceForm* made = nullptr;
    EXPECT_TRUE(Guard([&] { made = reference.Made(); }));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(reference.Made(), made);
    EXPECT_EQ(reference.IfMade(), made);
    EXPECT_EQ(FailsOnceForm::Makings, 2);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before + 1);
}

// A reference that nothing makes a form for, or that was let go of, says so instead of handing
// a null form to the command that uses it.
TEST(FormReferenceGuiTest, AReferenceWithoutAMakerMakesNothing) {
    FormReference<QWidget> never;
    EXPECT_THROW(never.Made(), std::logic_error);

    FormReference<QWidget> forgotten;
    forgotten.MakeWith([] { return new QWidget; });
    forgotten = nullptr;
    EXPECT_THROW(forgotten.Made(), std::logic_error);
    EXPECT_EQ(forgotten.IfMade(), nullptr);
}
