#pragma once
// A lock that a program holds on a temporary folder of its own while the folder is in use: the
// kernel lets it go when the program ends, however it ends. A folder whose lock is free was
// left by a program that was killed before it could remove it.

#include <QString>
#include <QStringList>

#include <functional>

namespace tobrane {

class FolderLock {
public:
    // Locks folder (made by the caller, private to it) through a lock file inside it.
    explicit FolderLock(const QString& folder);
    ~FolderLock();  // lets the lock go; the folder stays
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Removes the folders directly in parent whose names match one of nameFilters (QDir
// wildcards), that belong to this user and hold a lock file that nobody holds. Folders
// without a lock file (being made, or not ours) and folders of running programs stay.
// beforeRemoving, when given, sees each folder first, while its lock is held.
void RemoveAbandonedFolders(const QString& parent, const QStringList& nameFilters,
                            const std::function<void(const QString&)>& beforeRemoving = {});

}  // namespace tobrane
