/*
 * Makes and deletes directory entries by their exact bytes through POSIX calls. RemoveRawEntries()
 * walks a tree, hands names that fail IsUtf8() to RemoveAll() and descends into the remaining
 * folders.
 */
#include "RawNames.h"

#include <QFile>
#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tobrane::test {

namespace {

// Decoding turns a bad byte into U+FFFD, which encodes to three other bytes, so a name such as the
// single byte FF does not survive the round trip.
bool IsUtf8(const QByteArray& name) {
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

// The names in a folder but "." and "..", as bytes.
QList<QByteArray> NamesIn(const QByteArray& folder) {
    // The list is complete before callers delete anything, so removal does not disturb readdir().
    // A folder that cannot be opened gives an empty list.
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..") {
                names << name;
            }
        }
        ::closedir(dir);
    }
    return names;
}

void RemoveAll(const QByteArray& path) {
    struct stat st {};
    // lstat() does not follow links: a link to a folder is unlinked itself and its target keeps
    // its contents.
    if (::lstat(path.constData(), &st) != 0) {
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        for (const QByteArray& name : NamesIn(path)) {
            RemoveAll(path + '/' + name);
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
    for (const QByteArray& name : NamesIn(folder)) {
        const QByteArray path = folder + '/' + name;
        struct stat st {};
        if (!IsUtf8(name)) {
            RemoveAll(path);
        } else if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            RemoveRawEntries(path);
        }
    }
}

}  // namespace tobrane::test
