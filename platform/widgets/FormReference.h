// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

// What every reference to a form does, whatever the form's class: it holds the maker until the
// maker has made a form, so that a form whose making failed is made at its next use.
class FormReferenceBase {
public:
    FormReferenceBase(const FormReferenceBase&) = delete;
    FormReferenceBase& operator=(const FormReferenceBase&) = delete;

protected:
    FormReferenceBase() = default;
    ~FormReferenceBase() = default;

    // The form, made first where none is held. What the maker throws passes to the caller, and
    // the maker stays for the next use. std::logic_error where there is neither form nor maker.
    QWidget* MadeWidget();
    QWidget* Held() const { return form_; }
    void Hold(QWidget* form);
    void MakeWith(std::function<QWidget*()> make);

private:
    QWidget* form_ = nullptr;
    std::function<QWidget*()> make_;
};

// A form that the application makes at its first use instead of at its start: a dialog that no
// command has opened yet costs neither its fonts nor its memory before the main window shows.
// The first use is a call of Made(), so that a window being built is seen where it happens.
template <typename Form> class FormReference : private FormReferenceBase {
public:
    FormReference() = default;

    // Holds a form made elsewhere (a test's own), or nothing; the maker is dropped.
    FormReference& operator=(Form* form) {
        Hold(form);
        return *this;
    }

    // The function that makes the form at its first use, and hands back the form it made; the
    // form held before is dropped.
    void MakeWith(std::function<Form*()> make) {
        FormReferenceBase::MakeWith([make = std::move(make)]() -> QWidget* { return make(); });
    }

    // The form, never null: made first at the first use. A maker that throws has made nothing;
    // its error passes to the caller, and the next use makes the form again.
    Form* Made() { return static_cast<Form*>(MadeWidget()); }

    // The form that has been made or given, or null; makes nothing.
    Form* IfMade() const { return static_cast<Form*>(Held()); }
};
