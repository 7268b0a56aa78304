#pragma once
// The processes a test program started, at any depth: what must be gone once it ends a server.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <unistd.h>

namespace tobrane::test {

// Each by its pid, with its command name.
inline QMap<qint64, QString> OurDescendantProcesses() {
    QMap<qint64, qint64> parentOf;
    QMap<qint64, QString> nameOf;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok) {
            continue;
        }
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString line = QString::fromLocal8Bit(stat.readAll());
        const qsizetype close = line.lastIndexOf(')');
        const QStringList rest = line.mid(close + 2).split(' ');
        if (rest.size() < 2) {
            continue;
        }
        parentOf[pid] = rest[1].toLongLong();
        nameOf[pid] = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
    }
    QMap<qint64, QString> found;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        for (qint64 p = it.value(); p > 1; p = parentOf.value(p, 0)) {
            if (p == getpid()) {
                found[it.key()] = nameOf[it.key()];
                break;
            }
        }
    }
    return found;
}

// Each as its command name.
inline QStringList OurDescendants() {
    return OurDescendantProcesses().values();
}

// The pids of those with this command name.
inline QList<qint64> OurDescendantPids(const QString& name) {
    QList<qint64> pids;
    const QMap<qint64, QString> all = OurDescendantProcesses();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it.value() == name) {
            pids << it.key();
        }
    }
    return pids;
}

}  // namespace tobrane::test
