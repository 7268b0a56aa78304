/*
 * Turns a left press and release into one clicked() signal, with pressed_ carrying the state
 * between the two events.
 */
#include "ClickableLabel.h"

#include <QMouseEvent>

namespace tobrane::app {

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Any button's release ends the press, so a later left release alone emits nothing.
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) {
        emit clicked();
    }
}

}  // namespace tobrane::app
