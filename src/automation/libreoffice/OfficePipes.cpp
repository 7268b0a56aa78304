#include "OfficePipes.h"

#include <QCryptographicHash>
#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace tobrane::automation::libreoffice {

void RemoveSocketFile(const QByteArray& path) {
    struct stat st {};
    if (path.startsWith('/') && lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        st.st_uid == getuid()) {
        unlink(path.constData());
    }
}

QString SingleInstancePipeSuffix(const QString& profileUrl) {
    // Little-endian UTF-16, as the server hashes its own string.
    QByteArray text;
    text.reserve(profileUrl.size() * 2);
    for (const QChar c : profileUrl) {
        text.append(char(c.unicode() & 0xff));
        text.append(char(c.unicode() >> 8));
    }
    // Each byte in hex without its leading zero.
    QString suffix = QStringLiteral("_SingleOfficeIPC_");
    for (const char byte : QCryptographicHash::hash(text, QCryptographicHash::Md5)) {
        suffix += QString::number(uchar(byte), 16);
    }
    return suffix;
}

void RemoveSingleInstancePipe(const QString& profileUrl) {
    // The folders the server's pipes go to: /tmp, or /var/tmp where /tmp is not writable.
    const QString pattern = QStringLiteral("OSL_PIPE_*") + SingleInstancePipeSuffix(profileUrl);
    for (const QString& folder : {QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({pattern}, QDir::System | QDir::Hidden)) {
            RemoveSocketFile(QFile::encodeName(dir.filePath(name)));
        }
    }
}

}  // namespace tobrane::automation::libreoffice
