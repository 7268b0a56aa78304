/*
 * Asks Qt for the modal widget first; the result is null without an active window.
 */
#include "DialogOwner.h"

#include <QApplication>
#include <QWidget>

namespace tobrane::app {

QWidget* DialogOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

}  // namespace tobrane::app
