/*
 * Chooses the folder for temporary files and gives each run a locked folder of its own there.
 * Before a run's folder is made, the constructor sweeps the parent for abandoned ones, and
 * RemoveNotedReservations deletes the files listed in them. NoteReserved writes that list, so both
 * must agree on its name and on the NUL after each path.
 */
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace tobrane {

namespace {

QString existingFolderFrom(const char* upper, const char* lower) {
    // A variable that is set but names no existing folder is passed over, and the next one is
    // tried.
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
    // The size test keeps the root: "/tmp//" becomes "/tmp", while "/" stays.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

namespace {

// Used in both the sweep pattern and the constructor's template, whose six X match the six
// question marks.
const QString kRunFolderPrefix = QStringLiteral("tobrane-");

const QString kReservedList = QStringLiteral("reserved");

// What a killed run noted: each path that still names a file of this user under a reserved
// name (never a link, a folder or a file renamed since) goes.
void RemoveNotedReservations(const QString& runFolder) {
    QFile list(QDir(runFolder).filePath(kReservedList));
    if (!list.open(QIODevice::ReadOnly)) {
        return;
    }
    static const QRegularExpression reserved(
        QStringLiteral(R"(^\.~tobrane-[A-Za-z0-9]{8}(\.[^/]*)?$)"));
    // The empty piece after the last NUL fails the test for a leading slash. lstat must run before
    // st is read, and it does not follow links, so a link is never taken for a regular file.
    for (const QByteArray& path : list.readAll().split('\0')) {
        struct stat st {};
        if (path.startsWith('/') &&
            reserved.match(QString::fromLatin1(path.mid(path.lastIndexOf('/') + 1))).hasMatch() &&
            lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid()) {
            unlink(path.constData());
        }
    }
}

// Made before the run's own folder is: a run never sweeps itself.
QString SweptTempFolder(const QString& parent) {
    const QString folder = parent.isEmpty() ? GetTempFolder() : parent;
    RemoveAbandonedFolders(folder, {kRunFolderPrefix + QStringLiteral("??????")},
                           RemoveNotedReservations);
    return folder;
}

}  // namespace

bool NoteReserved(const QString& runFolder, const QString& reservedPath) {
    QFile list(QDir(runFolder).filePath(kReservedList));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    // Absolute, because the sweeping run may have another working directory and skips entries
    // without a leading slash.
    const QByteArray entry = QFile::encodeName(QFileInfo(reservedPath).absoluteFilePath()) + '\0';
    // The flush hands the entry to the system, so it outlasts a kill of this process.
    return list.write(entry) == entry.size() && list.flush();
}

RunTempDir::RunTempDir(const QString& parent)
    : dir_(SweptTempFolder(parent) + QLatin1Char('/') + kRunFolderPrefix + "XXXXXX") {
    if (dir_.isValid()) {
        lock_ = std::make_unique<FolderLock>(dir_.path());
    }
}

}  // namespace tobrane
