#include "FolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tobrane {

namespace {

const QString kLockName = QStringLiteral(".lock");

int OpenLocked(const QByteArray& path, int flags, int operation) {
    const int fd = open(path.constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return -1;
    }
    if (flock(fd, operation) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

FolderLock::FolderLock(const QString& folder) {
    // Locked under another name, then renamed: a sweep that finds the lock file always finds
    // it held.
    const QByteArray pending = QFile::encodeName(QDir(folder).filePath(kLockName + "-new"));
    fd_ = OpenLocked(pending, O_RDWR | O_CREAT | O_EXCL, LOCK_EX);
    if (fd_ >= 0 &&
        rename(pending.constData(), QFile::encodeName(QDir(folder).filePath(kLockName))) != 0) {
        close(fd_);
        fd_ = -1;
        unlink(pending.constData());
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

void RemoveAbandonedFolders(const QString& parent, const QStringList& nameFilters,
                            const std::function<void(const QString&)>& beforeRemoving) {
    const auto folders =
        QDir(parent).entryInfoList(nameFilters, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& folder : folders) {
        if (folder.ownerId() != getuid()) {
            continue;
        }
        const QByteArray lock = QFile::encodeName(QDir(folder.filePath()).filePath(kLockName));
        // Held while the folder goes, so that two sweeps never remove it at once.
        const int fd = OpenLocked(lock, O_RDONLY, LOCK_EX | LOCK_NB);
        if (fd < 0) {
            continue;  // no lock file, or its program still runs
        }
        if (beforeRemoving) {
            beforeRemoving(folder.filePath());
        }
        QDir(folder.filePath()).removeRecursively();
        close(fd);
    }
}

}  // namespace tobrane
