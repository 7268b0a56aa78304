#include "AppIcon.h"
#include "AppServices.h"
#include "InterfaceFont.h"
#include "MainWindows.h"
#include "MdlMain.h"
#include "QSettingsStore.h"
#include "QtFileDialogs.h"
#include "QtFolderBrowser.h"
#include "QtMessageBox.h"
#include "QtTexts.h"
#include "QtUrlOpener.h"
#include "automation/libreoffice/LibreOfficeFactory.h"

#include <QApplication>

using namespace tobrane;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The program ends when the visible main window closes, not when the last window hides.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(app::AppIcon());
    app::UseInterfaceFont();
    app::UseChineseQtTexts();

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
