#include "StoreLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tobrane::automation::libreoffice {

namespace {

QStringList TemporaryFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("lu*.tmp")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

StoreLeftovers::StoreLeftovers(const QString& destination)
    : destination_(destination), folder_(QFileInfo(destination).absolutePath()) {
    const QStringList names = TemporaryFiles(folder_);
    before_ = QSet<QString>(names.begin(), names.end());
    existed_ = QFileInfo(destination_).exists() || QFileInfo(destination_).isSymLink();
}

void StoreLeftovers::Remove() const {
    for (const QString& name : TemporaryFiles(folder_)) {
        if (!before_.contains(name)) {
            QFile::remove(QDir(folder_).filePath(name));
        }
    }
    if (!existed_ && QFileInfo(destination_).isFile()) {
        QFile::remove(destination_);
    }
}

}  // namespace tobrane::automation::libreoffice
