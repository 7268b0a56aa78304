/*
 * Stands in for the message box in tests: Show() logs its arguments in shown and takes the reply
 * from the front of answers, which a test fills beforehand; texts() reads the log back.
 */
#pragma once

#include "support/QtPrinters.h"

#include "common/platform/MessageBox.h"

#include <QList>
#include <QString>

namespace tobrane::test {

// Records every message and answers from a queue (Yes, or Ok, when the queue is empty).
class MessageBoxDouble : public platform::MessageBox {
public:
    struct Shown {
        QString text;
        platform::MsgIcon icon;
        platform::MsgButtons buttons;
        platform::MsgAnswer defaultButton;
    };

    platform::MsgAnswer Show(const QString& text, platform::MsgIcon icon,
                             platform::MsgButtons buttons,
                             platform::MsgAnswer defaultButton) override {
        shown.append({text, icon, buttons, defaultButton});
        // Queued answers are used up in order, whatever the buttons are: with one queued, the
        // first call returns it and a second call with YesNo gets Yes.
        if (!answers.isEmpty()) {
            return answers.takeFirst();
        }
        return buttons == platform::MsgButtons::YesNo ? platform::MsgAnswer::Yes
                                                      : platform::MsgAnswer::Ok;
    }

    QStringList texts() const {
        QStringList out;
        for (const auto& s : shown) {
            out << s.text;
        }
        return out;
    }

    QList<Shown> shown;
    QList<platform::MsgAnswer> answers;
};

}  // namespace tobrane::test
