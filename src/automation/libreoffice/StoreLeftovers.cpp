/*
 * Works by comparing the destination's folder before and after a store: the constructor takes the
 * listing, so it must run before the server starts writing, and Remove deletes what that listing
 * lacks.
 */
#include "StoreLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tobrane::automation::libreoffice {

namespace {

QStringList TemporaryFiles(const QString& folder, const QString& pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

StoreLeftovers::StoreLeftovers(const QString& destination, qint64 serverPid)
    : destination_(destination),
      folder_(QFileInfo(destination).absolutePath()),
      pattern_(QStringLiteral("lu%1*.tmp").arg(serverPid)) {
    const QStringList names = TemporaryFiles(folder_, pattern_);
    before_ = QSet<QString>(names.begin(), names.end());
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too: such a
    // destination counts as already there and Remove leaves it alone.
    existed_ = QFileInfo(destination_).exists() || QFileInfo(destination_).isSymLink();
}

void StoreLeftovers::Remove() const {
    for (const QString& name : TemporaryFiles(folder_, pattern_)) {
        if (!before_.contains(name)) {
            QFile::remove(QDir(folder_).filePath(name));
        }
    }
    if (!existed_ && QFileInfo(destination_).isFile()) {
        QFile::remove(destination_);
    }
}

}  // namespace tobrane::automation::libreoffice
