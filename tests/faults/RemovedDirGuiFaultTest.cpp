// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// The program directory removed while the program runs. Every later command of the main window
// still works as far as it can: a launch reports "path not found" (code 3), the sound cues are
// skipped, the editor's save reports that it cannot create the file, the About box and the
// copyright box open, closing is allowed, and nothing recreates the directory.
#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

#include "About.h"
#include "BitBtn.h"
#include "DosServices.h"
#include "Encoding.h"
#include "ErrorGuard.h"
#include "Image.h"
#include "Launch.h"
#include "ModalScript.h"
#include "Setini.h"
#include "Settings.h"
#include "SharedState.h"
#include "TForm1.h"
#include "TempDir.h"
#include "Texts.h"

namespace {

std::string Screen(const ShortString& cp1251) {
    return Cp1251ToUtf8(cp1251.View());
}

DosDate FifthOfMarch() {
    return DosDate{2024, 3, 5, 2};
}

// A step that reads the next message box and presses its button.
ModalScript::Step ReadBox(std::string& text) {
    return [&text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            return false;
        }
        text = box->text().toStdString();
        box->buttons().front()->click();
        return true;
    };
}

// A step that presses a button of the settings-file editor once it is shown.
ModalScript::Step PressInEditor(TBitBtn* TDlgSetINI::*button) {
    return [button](QWidget* modal) {
        auto* dialog = dynamic_cast<TDlgSetINI*>(modal);
        if (dialog == nullptr) {
            return false;
        }
        (dialog->*button)->click();
        return true;
    };
}

class RemovedDirGuiFaultTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<TempDir>();
        ExeDir = dir_->Dos();
        SetDateSourceForTesting(&FifthOfMarch);
        about_ = std::make_unique<TAboutBox>();
        AboutBox = about_.get();
        editor_ = std::make_unique<TDlgSetINI>();
        DlgSetINI = editor_.get();
        form_ = std::make_unique<TForm1>();
        Form1 = form_.get();
        ASSERT_TRUE(Guard([&] { form_->FormCreate(); }));
        ASSERT_TRUE(IsDirectory(dir_->Path("MIDI")));

        std::filesystem::remove_all(dir_->Host());
        ASSERT_FALSE(IsDirectory(dir_->Host()));
    }

    void TearDown() override {
        EXPECT_FALSE(IsDirectory(dir_->Host())) << "a command made the program directory again";
        Form1 = nullptr;
        form_.reset();
        DlgSetINI = nullptr;
        editor_.reset();
        AboutBox = nullptr;
        about_.reset();
        SetDateSourceForTesting(nullptr);
        dir_.reset();
    }

    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<TAboutBox> about_;
    std::unique_ptr<TDlgSetINI> editor_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(RemovedDirGuiFaultTest, LaunchReportsPathNotFound) {
    std::string text;
    const ModalScript script({ReadBox(text)});
    form_->N16->trigger(); // "Фильтрация": Sieve.exe
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(text, Screen(Texts::LaunchError() + ExeDir + std::string_view("Sieve.exe") +
                           Texts::LaunchErrorCode() + std::string_view("3)")));
}

TEST_F(RemovedDirGuiFaultTest, SoundCuesAreSkipped) {
    for (const char* cue : {"hello.wav", "goodby.wav", "Yes1.wav", "Auto1.wav", "Im1.wav"}) {
        EXPECT_FALSE(PlaySoundFile(ExeDir + std::string_view(cue))) << cue;
    }
}

TEST_F(RemovedDirGuiFaultTest, EditorSaveReportsThatItCannotCreateTheFile) {
    std::string error;
    // The editor opens empty; OK cannot write, the error is shown, the editor opens again with
    // the text, and Cancel gives it up.
    const ModalScript script(
        {PressInEditor(&TDlgSetINI::OKBtn), ReadBox(error), PressInEditor(&TDlgSetINI::CancelBtn)});
    form_->INI1->trigger();
    EXPECT_TRUE(script.Done()) << script.StepsDone() << " steps done";
    EXPECT_EQ(error,
              "Cannot create file " + Screen(ExeDir + std::string_view(SettingsFileName)) + ".");
}

TEST_F(RemovedDirGuiFaultTest, AboutBoxAndCopyrightBoxStillOpen) {
    const ModalScript about({[](QWidget* modal) {
        auto* box = dynamic_cast<TAboutBox*>(modal);
        if (box == nullptr) {
            return false;
        }
        box->OKButton->click();
        return true;
    }});
    form_->N3->trigger(); // "?"
    EXPECT_TRUE(about.Done());

    std::string copyright;
    const ModalScript box({ReadBox(copyright)});
    form_->Image1MouseDown(form_->Image1, Qt::RightButton, Qt::NoModifier, 10, 10);
    EXPECT_TRUE(box.Done());
    EXPECT_EQ(copyright, Screen(Texts::CopyrightNotice()));
}

TEST_F(RemovedDirGuiFaultTest, ClosingIsAllowed) {
    bool canClose = false;
    EXPECT_TRUE(Guard([&] { form_->FormCloseQuery(form_.get(), canClose); }));
    EXPECT_TRUE(canClose);
}

} // namespace
