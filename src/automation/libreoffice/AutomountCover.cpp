/*
 * Finds the autofs mounts in the process's mount table and, in a forked child, hides each under a
 * tiny read-only tmpfs. The constructor does the parsing and filtering ahead of the fork: PointsIn
 * picks the outermost points and LeavingOpen drops those that hold a needed path. ApplyInChild
 * then walks the finished list and makes system calls only.
 */
#include "AutomountCover.h"

#include <QDir>
#include <QFile>

#include <sched.h>
#include <sys/mount.h>

#include <algorithm>

namespace tobrane::automation::libreoffice {

namespace {

// mountinfo writes space, tab, newline and backslash in a path as \ooo.
QByteArray Unescaped(const QByteArray& field) {
    QByteArray path;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash: "\040" is octal for 32, a space, and i += 3
        // with the loop's ++i lands past the last digit. Anything that isn't octal is kept as it
        // stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                path += static_cast<char>(code);
                i += 3;
                continue;
            }
        }
        path += field[i];
    }
    return path;
}

}  // namespace

AutomountCover::AutomountCover(const QStringList& needed) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (table.open(QIODevice::ReadOnly)) {
        points_ = LeavingOpen(PointsIn(table.readAll()), needed);
    }
}

std::vector<QByteArray> AutomountCover::LeavingOpen(const std::vector<QByteArray>& points,
                                                    const QStringList& needed) {
    std::vector<QByteArray> open;
    for (const QByteArray& point : points) {
        const bool holdsNeeded =
            std::any_of(needed.begin(), needed.end(), [&](const QString& path) {
                const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
                // The added '/' makes the match end at a folder name: "/net" holds "/net/host/a"
                // but not "/network/a".
                return native == point || native.startsWith(point + '/');
            });
        if (!holdsNeeded) {
            open.push_back(point);
        }
    }
    return open;
}

std::vector<QByteArray> AutomountCover::PointsIn(const QByteArray& mountInfo) {
    std::vector<QByteArray> points;
    for (const QByteArray& line : mountInfo.split('\n')) {
        // ID PARENT MAJ:MIN ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies, so the type is found from the lone "-" instead of
        // a fixed index. A line without one, such as the empty last line, gives -1 and is skipped.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 5 || dash + 1 >= fields.size() ||
            fields[dash + 1] != "autofs") {
            continue;
        }
        points.push_back(Unescaped(fields[4]));
    }
    // Covering a point hides the points under it.
    std::vector<QByteArray> outermost;
    for (const QByteArray& point : points) {
        bool inner = false;
        for (const QByteArray& other : points) {
            if (other != point && (other == "/" || point.startsWith(other + '/'))) {
                inner = true;
            }
        }
        // Of "/net", "/net/a" and a second "/net", one "/net" is left: "/net/a" is inner, while
        // equal points don't count as inner and are caught by this search.
        if (!inner && std::find(outermost.begin(), outermost.end(), point) == outermost.end()) {
            outermost.push_back(point);
        }
    }
    return outermost;
}

bool AutomountCover::ApplyInChild() const {
    if (points_.empty()) {
        return true;
    }
    if (unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // First of all: nothing mounted here may reach the system's mounts.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0) {
        return false;
    }
    bool covered = true;
    // A mount that fails doesn't end the loop: the other points still get covered, and the result
    // is false.
    for (const QByteArray& point : points_) {
        if (mount("tobrane", point.constData(), "tmpfs",
                  MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k,mode=0555") != 0) {
            covered = false;
        }
    }
    return covered;
}

}  // namespace tobrane::automation::libreoffice
