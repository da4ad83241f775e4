// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <string_view>

#include "ShortString.h"

// The multi-line text box of a Windows-1251 text. It takes only what such a file can hold: a
// character that Windows-1251 cannot store is refused where it is typed, pasted, dropped or
// committed by an input method, with the default beep, so that what the box shows is exactly what
// its text gives back. So is an edit that would make the text, as saved (CR LF line breaks),
// larger than a line list loads (MaxTextFileSize): like the old memo, the box never holds what it
// could not open again. Tab is not taken and moves the focus, as in the old memo.
class TMemo : public QPlainTextEdit {
public:
    explicit TMemo(QWidget* parent = nullptr);

    // The text in Windows-1251 bytes with CR LF line breaks (see ScreenText.h for the mapping).
    void SetText(std::string_view cp1251);
    std::string Text() const;

    // The line list's file operations; both raise PlatformError with the old messages.
    void LoadFromFile(const ShortString& dosName);
    void SaveToFile(const ShortString& dosName) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Whether the box takes `inserted` in place of `replaced` (both screen texts).
    bool Takes(const QString& inserted, const QString& replaced) const;
};
