/*
 * Loads Qt's translation catalogue for Chinese (China) and installs it in the running application.
 * The QCoreApplication object must exist before the call, since it becomes the translator's
 * parent.
 */
#include "QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tobrane::app {

bool UseChineseQtTexts() {
    // Installing does not pass ownership, so the parent given here is what frees the translator at
    // exit.
    auto* texts = new QTranslator(QCoreApplication::instance());
    if (!texts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return false;
    }
    return QCoreApplication::installTranslator(texts);
}

}  // namespace tobrane::app
