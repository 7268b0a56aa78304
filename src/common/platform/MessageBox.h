#pragma once

#include <QString>

namespace tobrane::platform {

enum class MsgIcon { Information, Question, Exclamation };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

// A modal message box whose title is the application title. Messages use "\r\n" between lines
// as written; implementations show them as line breaks.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual MsgAnswer Show(const QString& text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
                           MsgAnswer defaultButton = MsgAnswer::Ok) = 0;

    void Information(const QString& text) { Show(text, MsgIcon::Information); }
    bool AskYesNo(const QString& text, MsgAnswer defaultButton = MsgAnswer::Yes) {
        return Show(text, MsgIcon::Question, MsgButtons::YesNo, defaultButton) == MsgAnswer::Yes;
    }
};

}  // namespace tobrane::platform
