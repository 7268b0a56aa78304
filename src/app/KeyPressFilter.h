#pragma once
// A key-press handler for a text box: every character typed into the box reaches the handler
// as its character code before the box sees it, and a code set to 0 discards the character.
//
// What counts as a typed character: printable text of a key event, Backspace (8), Enter (13),
// Escape (27), Ctrl plus a letter (1 to 26, so Ctrl+V does not paste), and each character an
// input method commits. Keys that produce no character (arrows, Home, End, Delete, Tab, function
// keys) are no key presses: they pass without reaching the handler. Text that reaches the box
// otherwise (context-menu paste, drops, code) is not filtered.

#include <QObject>

#include <functional>

class QLineEdit;

namespace tobrane::app {

class KeyPressFilter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int& keyAscii)>;
    // Installs itself on the box; owned by the box.
    static void Install(QLineEdit* box, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyPressFilter(QLineEdit* box, Handler handler);
    Handler handler_;
};

}  // namespace tobrane::app
