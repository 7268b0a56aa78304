/*
 * Shows a modal message box with Chinese button captions and maps the clicked button back to the
 * platform's answer type. The text is normalised first, then measured to widen the box, and only
 * then are the buttons added and the box run.
 */
#include "QtMessageBox.h"

#include "DialogOwner.h"
#include "common/BuildConfig.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace tobrane::app {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// Lines of a usual width stay one line each, as written: the box is made wide enough for them
// (it would wrap them at half the screen's width). Only very long lines (a path) wrap.
void KeepLinesWhole(QMessageBox& box, const QString& text) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // The label is found by the object name Qt gives it internally. If it or the grid is not
    // there, the box keeps Qt's own width.
    if (!label || !grid) {
        return;
    }
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // A widest line of 400 pixels gives 480; one of 1000 is capped at 720 and gives 800, so that
    // line wraps.
    const int width = std::min(widest, 720) + 80;  // the icon beside the text
    // An empty item of no height in a new last row, spanning all columns, forces the grid to at
    // least this width.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

MsgAnswer QtMessageBox::Show(const QString& text, MsgIcon icon, MsgButtons buttons,
                             MsgAnswer defaultButton) {
    const QMessageBox::Icon qtIcon = icon == MsgIcon::Information ? QMessageBox::Information
                                     : icon == MsgIcon::Question  ? QMessageBox::Question
                                                                  : QMessageBox::Warning;
    QString shown = text;
    // Lines are split at "\n" for measuring, so a leftover "\r" would be counted as part of the
    // line.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(qtIcon, QStringLiteral(TOBRANE_APP_TITLE), shown, QMessageBox::NoButton,
                    DialogOwner());
    // Plain text keeps Qt from taking markup characters in a message or file name as rich text.
    box.setTextFormat(Qt::PlainText);
    KeepLinesWhole(box, shown);
    if (buttons == MsgButtons::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(defaultButton == MsgAnswer::No ? no : yes);
        // Escape or closing the box counts as No, whichever button is the default.
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? MsgAnswer::Yes : MsgAnswer::No;
    }
    // Without YesNo there is a single button: defaultButton is not consulted, and Escape gives Ok
    // as well.
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return MsgAnswer::Ok;
}

}  // namespace tobrane::app
