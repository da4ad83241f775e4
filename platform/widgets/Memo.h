// Lorvane — the suite's main menu.
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <string_view>

#include "ShortString.h"

// The multi-line text box of a Windows-1251 text. It takes only what such a file can hold: a
// character that Windows-1251 cannot store is refused where it is typed, pasted or dropped, with
// the default beep, so that what the box shows is exactly what its text gives back. Tab is not
// taken and moves the focus, as in the old memo.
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
};
