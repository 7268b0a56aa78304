#pragma once
// The real services of the program: Qt's dialogs, message boxes and settings store, and a
// private LibreOffice as the automation server. The program and its tour both start from them.

#include "AppServices.h"
#include "QSettingsStore.h"
#include "QtFileDialogs.h"
#include "QtFolderBrowser.h"
#include "QtMessageBox.h"
#include "QtUrlOpener.h"
#include "automation/KeepingFactory.h"
#include "automation/libreoffice/LibreOfficeFactory.h"

namespace tobrane::app {

struct ProgramServices {
    QtMessageBox messages;
    QtFileDialogs dialogs;
    QtFolderBrowser folders;
    QtUrlOpener urls;
    QSettingsStore settings;
    automation::libreoffice::LibreOfficeFactory factory;
    // The windows' servers are kept from one run for the next.
    automation::KeepingFactory kept{
        [this](const QStringList& readable) { return factory.CreateReading(readable); }};
    AppServices services{messages, dialogs, folders, urls, settings, kept};
};

}  // namespace tobrane::app
