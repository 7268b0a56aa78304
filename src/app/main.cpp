#include "AppIcon.h"
#include "AppServices.h"
#include "InterfaceFont.h"
#include "MainWindows.h"
#include "MdlMain.h"
#include "QSettingsStore.h"
#include "QtFileDialogs.h"
#include "QtFolderBrowser.h"
#include "QtMessageBox.h"
#include "QtUrlOpener.h"
#include "automation/libreoffice/LibreOfficeFactory.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace tobrane;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The program ends when the visible main window closes, not when the last window hides.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(app::AppIcon());
    app::UseInterfaceFont();
    // The platform dialogs' own texts in Chinese where Qt's translations are installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }

    app::QtMessageBox messages;
    app::QtFileDialogs dialogs;
    app::QtFolderBrowser folders;
    app::QtUrlOpener urls;
    app::QSettingsStore settings;
    automation::libreoffice::LibreOfficeFactory factory;
    app::AppServices services{messages, dialogs, folders, urls, settings, factory};

    app::MainWindows windows(services, [] { QCoreApplication::quit(); });
    if (!app::MdlMain::Main(windows)) {
        return 0;
    }
    return QApplication::exec();
}
