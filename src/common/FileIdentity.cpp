/*
 * Compares device and inode together, since inode numbers repeat across file systems; an empty
 * path or a failed stat gives false.
 */
#include "FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace tobrane {

bool SameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    if (a.isEmpty() || b.isEmpty() || ::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace tobrane
