// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "FormReference.h"

#include <stdexcept>
#include <utility>

QWidget* FormReferenceBase::MadeWidget() {
    if (form_ == nullptr) {
        if (!make_) {
            throw std::logic_error("a form was used that nothing makes");
        }
        // Dropped only once it has made the form: a maker that throws leaves no form behind,
        // and its next call may succeed where the first one met a passing failure.
        form_ = make_();
        make_ = nullptr;
    }
    return form_;
}

void FormReferenceBase::Hold(QWidget* form) {
    form_ = form;
    make_ = nullptr;
}

void FormReferenceBase::MakeWith(std::function<QWidget*()> make) {
    form_ = nullptr;
    make_ = std::move(make);
}
