#pragma once

#include "common/platform/FolderBrowser.h"

namespace tobrane::app {

// QFileDialog's folder chooser, owned by the window the user is working in.
class QtFolderBrowser : public platform::FolderBrowser {
public:
    QString BrowseForFolder(const QString& caption) override;
    void BrowseForFolderThen(const QString& caption,
                             std::function<void(const QString&)> done) override;
};

}  // namespace tobrane::app
