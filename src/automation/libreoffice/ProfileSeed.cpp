/*
 * Keeps one finished user installation as a template: TakeFrom copies the `user` folder of the
 * first profile offered into a temporary folder, and CopyInto copies it from there into a new
 * profile. Both hold one mutex for the whole copy, so no profile is filled from a half-made seed.
 * ready_ turns true only when marker and copy are complete.
 */
#include "ProfileSeed.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tobrane::automation::libreoffice {

namespace {

const QString kUser = QStringLiteral("user");

// Copies the files and folders of `from` into `to` (made): no link, no lock file of a server.
bool CopyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) {
        return false;
    }
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // For a `from` of /a/user, /a/user/config/x lands at config/x under `to`. QFile::copy
        // overwrites nothing, so a file already there makes the copy fail.
        const QString target = QDir(to).filePath(source.relativeFilePath(entry.filePath()));
        if (entry.isDir()) {
            if (!QDir().mkpath(target)) {
                return false;
            }
        } else if (entry.isFile() && entry.fileName() != QLatin1String(".lock") &&
                   !QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

}  // namespace

ProfileSeed::ProfileSeed() = default;
ProfileSeed::~ProfileSeed() = default;

bool ProfileSeed::CopyInto(const QString& profile) {
    const std::lock_guard lock(mutex_);
    return ready_ && CopyTree(QDir(dir_->path()).filePath(kUser), QDir(profile).filePath(kUser));
}

void ProfileSeed::TakeFrom(const QString& profile, const QString& ownerFile,
                           const QByteArray& owner) {
    const std::lock_guard lock(mutex_);
    if (ready_) {
        return;
    }
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tobrane-lo-XXXXXX"));
    QFile marker(QDir(dir_->path()).filePath(ownerFile));
    // The owner is written and flushed before the copy, so that a folder left by a kill halfway
    // already names its owner.
    ready_ = dir_->isValid() && marker.open(QIODevice::WriteOnly) && marker.write(owner) > 0 &&
             marker.flush() &&
             CopyTree(QDir(profile).filePath(kUser), QDir(dir_->path()).filePath(kUser));
    // A failed try keeps no folder, and the next profile offered is tried instead.
    if (!ready_) {
        dir_.reset();
    }
}

}  // namespace tobrane::automation::libreoffice
