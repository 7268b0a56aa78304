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

RunTempDir::RunTempDir() : dir_(GetTempFolder() + QStringLiteral("/tobrane-XXXXXX")) {}

}  // namespace tobrane
