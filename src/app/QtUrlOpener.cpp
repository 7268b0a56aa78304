/*
 * Hands the address to the desktop, whose handler depends on the scheme, such as a mail program
 * for mailto:.
 */
#include "QtUrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace tobrane::app {

void QtUrlOpener::OpenUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

}  // namespace tobrane::app
