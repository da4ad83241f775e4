// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Memo.h"

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "LineList.h"
#include "PlatformError.h"
#include "ScreenText.h"
#include "Sound.h"
#include "WholeFile.h"

namespace {

// MessageBeep's MB_OK: the default sound, which the old edit controls gave for refused input.
constexpr std::uint16_t DefaultBeep = 0;

// The text that a key inserts, if it inserts any. Enter and Shift+Enter break the line. Other
// keys insert their text by the rule of Qt's text controls (QInputControl::isAcceptableInput),
// so that nothing Qt inserts passes unchecked: the first character decides. A format character
// (soft hyphen, zero-width space, word joiner) goes in whatever the modifiers, also with Ctrl;
// otherwise Ctrl and Ctrl+Shift make a shortcut, Ctrl+Alt is AltGr on some layouts and types;
// a printable character, a private-use one, a surrogate pair or Tab goes in with all that
// follows it; control characters (Backspace, Esc) insert nothing.
std::optional<QString> InsertedBy(const QKeyEvent& event) {
    if (event.matches(QKeySequence::InsertParagraphSeparator)) {
        return QString(QChar::ParagraphSeparator);
    }
    if (event.matches(QKeySequence::InsertLineSeparator)) {
        return QString(QChar::LineSeparator);
    }
    const QString text = event.text();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format) {
        return text;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers == Qt::ControlModifier ||
        modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return std::nullopt;
    }
    if (first.isPrint() || first.category() == QChar::Other_PrivateUse || first == u'\t' ||
        (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())) {
        return text;
    }
    return std::nullopt;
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

bool TMemo::Takes(const QString& inserted, const QString& replaced) const {
    if (!FileCanStore(inserted)) {
        return false;
    }
    const std::size_t added = FileTextSize(inserted);
    const std::size_t removed = FileTextSize(replaced);
    // An edit that does not make the text longer is always taken, so that a text loaded over the
    // limit (lone LFs that become CR LF) can still be cut down to size.
    if (added <= removed) {
        return true;
    }
    const std::size_t size = FileTextSize(document()->toRawText());
    return size - std::min(size, removed) + added <= MaxTextFileSize;
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    const std::optional<QString> inserted = InsertedBy(*event);
    if (inserted && !Takes(*inserted, textCursor().selectedText())) {
        MessageBeep(DefaultBeep);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
    // A commit replaces the selection, or else the range that the input method names around the
    // cursor. With both, only the selection is counted: the estimate errs towards refusing. The
    // range is taken as Qt's own handling takes it, one end after the other: its text cursor
    // ignores a position outside the text, so such an end replaces nothing, and a range that
    // reaches past the end is an insertion.
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() && event->replacementLength() > 0) {
        const int length = document()->characterCount();
        const auto moveTo = [&cursor, length](int position, QTextCursor::MoveMode mode) {
            if (position >= 0 && position < length) {
                cursor.setPosition(position, mode);
            }
        };
        moveTo(cursor.position() + event->replacementStart(), QTextCursor::MoveAnchor);
        moveTo(cursor.position() + event->replacementLength(), QTextCursor::KeepAnchor);
    }
    if (Takes(event->commitString(), cursor.selectedText())) {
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
    // Only whether there is plain text at all, from the offered formats: the text itself is asked
    // for once, where it is inserted. A clipboard owner or drag source may serve a single request
    // and be gone after it.
    return source != nullptr && source->hasText();
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    // The text is taken from the data object once, checked and inserted from this copy; the
    // object is not touched again, since it may have lost its owner in the meantime.
    const QString text = source != nullptr ? source->text() : QString();
    if (text.isEmpty()) {
        return;
    }
    if (!Takes(text, textCursor().selectedText())) {
        MessageBeep(DefaultBeep);
        return;
    }
    insertPlainText(text);
    ensureCursorVisible();
}

void TMemo::dropEvent(QDropEvent* event) {
    const QString text = event->mimeData() != nullptr ? event->mimeData()->text() : QString();
    // Qt's text control drags from the viewport; a text moved inside the box leaves its old place
    // as it lands, so that place counts as replaced.
    const bool movedInside = event->source() == viewport() && event->dropAction() == Qt::MoveAction;
    if (!Takes(text, movedInside ? textCursor().selectedText() : QString())) {
        MessageBeep(DefaultBeep);
        // Refused before Qt's drop, which would cut a text moved inside the box from its old
        // place first; an ignored drop also tells another program's drag not to delete its text.
        event->ignore();
        QDragLeaveEvent leave;
        QPlainTextEdit::dragLeaveEvent(&leave);
        return;
    }
    // Qt's drop asks its data object twice (to check the text and to insert it); it gets a copy.
    QMimeData copy;
    copy.setText(text);
    QDropEvent local(event->position(), event->possibleActions(), &copy, event->buttons(),
                     event->modifiers());
    local.setDropAction(event->dropAction());
    QPlainTextEdit::dropEvent(&local);
    if (local.isAccepted()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}
