#include "RawNames.h"

#include <QFile>
#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tobrane::test {

namespace {

bool IsUtf8(const QByteArray& name) {
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

void RemoveAll(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = ::opendir(path.constData())) {
            QList<QByteArray> names;
            while (const dirent* entry = ::readdir(dir)) {
                const QByteArray name(entry->d_name);
                if (name != "." && name != "..") {
                    names << name;
                }
            }
            ::closedir(dir);
            for (const QByteArray& name : names) {
                RemoveAll(path + '/' + name);
            }
        }
        ::rmdir(path.constData());
    } else {
        ::unlink(path.constData());
    }
}

}  // namespace

QString MakeRawEntry(const QByteArray& folder, const QByteArray& name, bool isFolder) {
    const QByteArray path = folder + '/' + name;
    if (isFolder) {
        ::mkdir(path.constData(), 0755);
    } else {
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return QFile::decodeName(path);
}

void RemoveRawEntries(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            names << name;
        }
    }
    ::closedir(dir);
    for (const QByteArray& name : names) {
        const QByteArray path = folder + '/' + name;
        if (!IsUtf8(name)) {
            RemoveAll(path);
        } else {
            struct stat st {};
            if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
                RemoveRawEntries(path);
            }
        }
    }
}

}  // namespace tobrane::test
