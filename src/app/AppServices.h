#pragma once
// What the windows and start-up use from outside: the platform's dialogs and store and the
// automation server factory. The program passes the real ones, tests their doubles.

#include "automation/ApplicationFactory.h"
#include "common/platform/FileDialogs.h"
#include "common/platform/FolderBrowser.h"
#include "common/platform/MessageBox.h"
#include "common/platform/SettingsStore.h"
#include "common/platform/UrlOpener.h"

namespace tobrane::app {

struct AppServices {
    platform::MessageBox& messages;
    platform::FileDialogs& dialogs;
    platform::FolderBrowser& folders;
    platform::UrlOpener& urls;
    platform::SettingsStore& settings;
    automation::ApplicationFactory& factory;
};

}  // namespace tobrane::app
