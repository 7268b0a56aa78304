/*
 * Turns Qt events on a line edit into character codes for a handler, which can refuse a character
 * by setting its code to 0. Key presses are first sorted by TypedCode, and a key without a code
 * goes on to the box untouched; text committed by an input method is checked character by
 * character. Codes other than 0 written back by the handler do not change what is typed.
 */
#include "KeyPressFilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <optional>

namespace tobrane::app {

namespace {

// The character code a key event types, or nothing when the key types no character.
std::optional<int> TypedCode(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        default:
            break;
    }
    // Shift and the keypad flag are masked out, so Ctrl+Shift+V gives the same code as Ctrl+V: V
    // is the 22nd letter, hence 22. With Alt held as well the comparison fails, and the next test
    // returns nothing.
    const auto mods = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods == Qt::ControlModifier && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
        return event.key() - Qt::Key_A + 1;
    }
    if (mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::MetaModifier)) {
        return std::nullopt;
    }
    const QString text = event.text();
    // Tab and Delete may carry a control character as their text, so a non-empty text alone does
    // not make a typed character.
    if (text.isEmpty() || !text.at(0).isPrint()) {
        return std::nullopt;
    }
    return text.at(0).unicode();
}

}  // namespace

void KeyPressFilter::Install(QLineEdit* box, Handler handler) {
    box->installEventFilter(new KeyPressFilter(box, std::move(handler)));
}

KeyPressFilter::KeyPressFilter(QLineEdit* box, Handler handler)
    : QObject(box), handler_(std::move(handler)) {}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto code = TypedCode(*key);
        if (!code) {
            return false;
        }
        if (key->text().size() > 1) {
            // Several characters in one event (a composed sequence): each is a key press.
            QString kept;
            for (const QChar c : key->text()) {
                int keyAscii = c.unicode();
                handler_(keyAscii);
                if (keyAscii != 0) {
                    kept += c;
                }
            }
            // If nothing was refused, the box handles the event itself. Otherwise the kept
            // characters are inserted here and the event is swallowed, or the box would insert the
            // full text too.
            if (kept != key->text()) {
                static_cast<QLineEdit*>(watched)->insert(kept);
                return true;
            }
            return false;
        }
        int keyAscii = *code;
        handler_(keyAscii);
        return keyAscii == 0;
    }
    if (event->type() == QEvent::InputMethod) {
        auto* im = static_cast<QInputMethodEvent*>(event);
        const QString committed = im->commitString();
        if (committed.isEmpty()) {
            return false;
        }
        QString kept;
        for (const QChar c : committed) {
            int keyAscii = c.unicode();
            handler_(keyAscii);
            if (keyAscii != 0) {
                kept += c;
            }
        }
        if (kept != committed) {
            // The composition ends as it would; only the refused characters stay out.
            im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        }
        // The event goes on even when every character was refused, because the box must still end
        // its composition display.
        return false;
    }
    return false;
}

}  // namespace tobrane::app
