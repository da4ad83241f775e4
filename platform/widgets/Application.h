// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ErrorGuard.h"
#include "FormReference.h"
#include "ShortString.h"

class QApplication;

// The component library's application object: it owns the windows it creates, the first of
// them being the main window, runs the message loop and ends it when the main window closes.
class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The title names the program's error boxes (Windows-1251).
    void SetTitle(const ShortString& title);
    const ShortString& Title() const;

    // Creates a window, hidden. The reference holds it before its creation handler runs; the
    // handler runs inside the error guard, so an error in it ends only the handler.
    template <typename Form> void CreateForm(Form*& reference, void (Form::*onCreate)() = nullptr) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        Adopt(std::move(form));
        if (onCreate != nullptr) {
            Guard([&] { (reference->*onCreate)(); });
        }
    }

    // The form is made, hidden, at the reference's first use, and adopted as above.
    template <typename Form> void CreateForm(FormReference<Form>& reference) {
        reference.MakeWith([this] {
            auto form = std::make_unique<Form>();
            Form* made = form.get();
            Adopt(std::move(form));
            return made;
        });
        // A reference outlives the application object; it must not make a form for it then.
        forget_.push_back([&reference] { reference = nullptr; });
    }

    QWidget* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

    // Shows the main window and dispatches messages until it has closed.
    void Run();
    void ProcessMessages();
    // Stops the message loop; the main window's closing calls it.
    void Terminate();

    // Why no window can be opened (no display named in the environment for any platform that
    // QT_QPA_PLATFORM names), or nothing. Where a display is named but no platform plugin can
    // reach it, or none is installed, the constructor says so and ends the process with code 1.
    static std::optional<std::string> MissingDisplay();

private:
    void Adopt(std::unique_ptr<QWidget> form);

    std::unique_ptr<QApplication> qt_;
    std::vector<std::unique_ptr<QWidget>> forms_;
    std::vector<std::function<void()>> forget_;
    // The message loop's code, once it has run and ended.
    std::optional<int> loopCode_;
};

extern TApplication* Application;
