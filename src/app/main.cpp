#include "AppIcon.h"
#include "InterfaceFont.h"
#include "MainWindows.h"
#include "MdlMain.h"
#include "ProgramServices.h"
#include "QtTexts.h"

#include <QApplication>

using namespace tobrane;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The program ends when the visible main window closes, not when the last window hides.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(app::AppIcon());
    app::UseInterfaceFont();
    app::UseChineseQtTexts();

    app::ProgramServices program;

    app::MainWindows windows(program.services, [] { QCoreApplication::quit(); });
    if (!app::MdlMain::Main(windows)) {
        return 0;
    }
    return QApplication::exec();
}
