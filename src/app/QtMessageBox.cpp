#include "QtMessageBox.h"

#include "DialogOwner.h"
#include "common/BuildConfig.h"

#include <QMessageBox>
#include <QPushButton>

namespace tobrane::app {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

MsgAnswer QtMessageBox::Show(const QString& text, MsgIcon icon, MsgButtons buttons,
                             MsgAnswer defaultButton) {
    const QMessageBox::Icon qtIcon = icon == MsgIcon::Information ? QMessageBox::Information
                                     : icon == MsgIcon::Question  ? QMessageBox::Question
                                                                  : QMessageBox::Warning;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(qtIcon, QStringLiteral(TOBRANE_APP_TITLE), shown, QMessageBox::NoButton,
                    DialogOwner());
    box.setTextFormat(Qt::PlainText);
    if (buttons == MsgButtons::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(defaultButton == MsgAnswer::No ? no : yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? MsgAnswer::Yes : MsgAnswer::No;
    }
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return MsgAnswer::Ok;
}

}  // namespace tobrane::app
