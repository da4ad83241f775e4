// Lorvane — the suite's main menu.
#include "Memo.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <cstdint>

#include "LineList.h"
#include "PlatformError.h"
#include "ScreenText.h"
#include "Sound.h"

namespace {

// MessageBeep's MB_OK: the default sound, which the old edit controls gave for refused input.
constexpr std::uint16_t DefaultBeep = 0;

// Keys whose text the box would insert. Control keys (Enter, Backspace, Esc) carry control
// characters as their text, and Ctrl with a letter is a shortcut; both are the box's own
// business.
bool InsertsText(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty() || (event.modifiers() & Qt::ControlModifier)) {
        return false;
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || (u >= 0x7F && u < 0xA0)) {
            return false;
        }
    }
    return true;
}

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

void TMemo::SetText(std::string_view cp1251) {
    setPlainText(FileTextToScreen(cp1251));
}

std::string TMemo::Text() const {
    auto bytes = ScreenTextToFile(document()->toRawText());
    if (!bytes) {
        // Input is filtered where it enters, so only a program that put such a text in the box
        // itself gets here; writing a different text than the one shown would be worse.
        throw PlatformError("Text holds a character that Windows-1251 cannot store");
    }
    return std::move(*bytes);
}

void TMemo::LoadFromFile(const ShortString& dosName) {
    SetText(LoadLineListFile(dosName));
}

void TMemo::SaveToFile(const ShortString& dosName) const {
    SaveLineListFile(dosName, Text());
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    if (InsertsText(*event) && !FileCanStore(event->text())) {
        MessageBeep(DefaultBeep);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
    if (FileCanStore(event->commitString())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    MessageBeep(DefaultBeep);
    // The composition in progress stays; only the refused commit is dropped.
    QInputMethodEvent kept(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&kept);
    event->accept();
}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const {
    // Refused before the drop, since a text moved inside the box is cut from its old place
    // before it is inserted at the new one.
    if (source != nullptr && source->hasText() && !FileCanStore(source->text())) {
        return false;
    }
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    // The plain text is what the box would insert from a paste or a drop.
    if (source != nullptr && source->hasText() && !FileCanStore(source->text())) {
        MessageBeep(DefaultBeep);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
