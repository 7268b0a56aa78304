#pragma once

#include <QString>

#include <functional>

namespace tobrane::platform {

// The platform's folder chooser, owned by the window that holds it.
class FolderBrowser {
public:
    virtual ~FolderBrowser() = default;
    // The chosen folder, or empty when cancelled.
    virtual QString BrowseForFolder(const QString& caption) = 0;
    // The same without a wait: done gets the answer when the chooser closes, and the caller
    // goes on at once (a run under way is not held). Here: asked and answered at once.
    virtual void BrowseForFolderThen(const QString& caption,
                                     std::function<void(const QString&)> done) {
        done(BrowseForFolder(caption));
    }
};

}  // namespace tobrane::platform
