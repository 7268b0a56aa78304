#pragma once

#include "FolderLock.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tobrane {

// The folder for temporary files: TMP (or tmp), then TEMP (or temp), then TMPDIR, each when it
// names an existing folder, else the system's temporary folder. No trailing separator.
QString GetTempFolder();

// A private folder (mode 0700, unpredictable name) inside GetTempFolder() for one run's files;
// removed with everything in it when the object goes. Locked while it exists: making one
// first removes the folders of runs that were killed before they could remove theirs.
class RunTempDir {
public:
    RunTempDir();
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    // path() + "/" + name
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    std::unique_ptr<FolderLock> lock_;  // let go after the folder is removed
    QTemporaryDir dir_;
};

}  // namespace tobrane
