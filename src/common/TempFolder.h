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
// first removes the folders of runs that were killed before they could remove theirs, and the
// reserved files those runs noted.
// Notes in a run's folder (RunTempDir::path()) a file the run reserved elsewhere
// (ReserveBeside in NoReplaceMove.h): should the run be killed before that file is in place or
// removed, the run that sweeps the folder removes it too, if it is still a file of this user
// under a reserved name. False when it could not be noted.
bool NoteReserved(const QString& runFolder, const QString& reservedPath);

class RunTempDir {
public:
    // Inside `parent` when given (a folder of the program's own), else in GetTempFolder().
    explicit RunTempDir(const QString& parent = {});
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    // path() + "/" + name
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    std::unique_ptr<FolderLock> lock_;  // let go after the folder is removed
    QTemporaryDir dir_;
};

}  // namespace tobrane
