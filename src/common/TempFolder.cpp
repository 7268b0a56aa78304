#include "TempFolder.h"

#include <QDir>
#include <QFileInfo>

namespace tobrane {

namespace {

QString existingFolderFrom(const char* upper, const char* lower) {
    for (const char* name : {upper, lower}) {
        if (name == nullptr) {
            continue;
        }
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty() && QFileInfo(value).isDir()) {
            return value;
        }
    }
    return {};
}

}  // namespace

QString GetTempFolder() {
    QString folder = existingFolderFrom("TMP", "tmp");
    if (folder.isEmpty()) {
        folder = existingFolderFrom("TEMP", "temp");
    }
    if (folder.isEmpty()) {
        folder = existingFolderFrom("TMPDIR", nullptr);
    }
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

namespace {

const QString kRunFolderPrefix = QStringLiteral("tobrane-");

// Made before the run's own folder is: a run never sweeps itself.
QString SweptTempFolder() {
    const QString folder = GetTempFolder();
    RemoveAbandonedFolders(folder, {kRunFolderPrefix + QStringLiteral("??????")});
    return folder;
}

}  // namespace

RunTempDir::RunTempDir()
    : dir_(SweptTempFolder() + QLatin1Char('/') + kRunFolderPrefix + "XXXXXX") {
    if (dir_.isValid()) {
        lock_ = std::make_unique<FolderLock>(dir_.path());
    }
}

}  // namespace tobrane
