#pragma once
// Acts on a modal dialog once it is up, from inside its event loop; a dialog the action leaves
// open is closed, so that a test fails instead of waiting for ever.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

namespace tobrane::test {

inline void WhenModalOpens(std::function<void(QWidget&)> act, int timeoutMs = 5000) {
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, act, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
            timer->stop();
            timer->deleteLater();
            act(*modal);
            // A dialog act left open would block the test: close it.
            if (QApplication::activeModalWidget() == modal) {
                if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    dialog->reject();
                }
            }
            return;
        }
        *waited += 10;
        if (*waited >= timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

}  // namespace tobrane::test
