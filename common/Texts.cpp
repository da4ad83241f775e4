// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Texts.h"

#include "Encoding.h"

namespace {
ShortString Convert(const char* utf8) {
    return ShortString(Cp1251Literal(utf8));
}
} // namespace

namespace Texts {

const ShortString& ApplicationTitle() {
    // Built at the first call, so initialisation order between source files does not matter.
    static const ShortString text = Convert("Lorvane (главное меню)");
    return text;
}

// Ends in a blank because RunProgram appends the command line directly after it.
const ShortString& LaunchError() {
    static const ShortString text = Convert("ОШИБКА ЗАПУСКА : ");
    return text;
}

// Left open: RunProgram appends the code and the bracket, so code 2 gives "(КодОшибки=2)".
const ShortString& LaunchErrorCode() {
    static const ShortString text = Convert("  (КодОшибки=");
    return text;
}

const ShortString& BirthdayReminder() {
    static const ShortString text =
        Convert("Не забудьте поздравить Автора этой программы с днем рождения (26.11)");
    return text;
}

// Held in Windows-1251, so the About box passes it through FileTextToScreen for its caption.
const ShortString& CopyrightNotice() {
    static const ShortString text = Convert("© 1998 Лорвейн-групп. Все права защищены.");
    return text;
}

} // namespace Texts
