#pragma once
// The real services of the program: Qt's dialogs, message boxes and settings store, and a
// private LibreOffice as the automation server. The program and its tour both start from them.

#include "AppServices.h"
#include "QSettingsStore.h"
#include "QtFileDialogs.h"
#include "QtFolderBrowser.h"
#include "QtMessageBox.h"
#include "QtUrlOpener.h"
#include "automation/libreoffice/LibreOfficeFactory.h"

namespace tobrane::app {

struct ProgramServices {
    QtMessageBox messages;
    QtFileDialogs dialogs;
    QtFolderBrowser folders;
    QtUrlOpener urls;
    QSettingsStore settings;
    automation::libreoffice::LibreOfficeFactory factory;
    AppServices services{messages, dialogs, folders, urls, settings, factory};
};

}  // namespace tobrane::app
