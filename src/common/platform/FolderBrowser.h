#pragma once

#include <QString>

namespace tobrane::platform {

// The platform's folder chooser, owned by the window that holds it.
class FolderBrowser {
public:
    virtual ~FolderBrowser() = default;
    // The chosen folder, or empty when cancelled.
    virtual QString BrowseForFolder(const QString& caption) = 0;
};

}  // namespace tobrane::platform
