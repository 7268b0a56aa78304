/*
 * Finds the processes below this one by reading /proc and keeps the highest memory figures seen. A
 * background thread takes the samples until Stop joins it, and Stop then takes a last one on the
 * caller's thread. The peaks have no lock, because the two threads never sample at the same time.
 */
#include "ServerMemory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>

#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace tobrane::bench {

namespace {

QByteArray ReadProc(qint64 pid, const char* file) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 ParentOf(qint64 pid) {
    // From "42 (my app) S 7 ..." the text after the last ')' and its space is "S 7 ...", so field
    // 1 is the parent, 7. A process already gone gives empty text and 0.
    const QByteArray stat = ReadProc(pid, "stat");
    // The command name (field 2) may hold spaces; the fields after it do not.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// VmRSS in kB, 0 for a process gone or one without memory of its own.
qint64 RssKb(qint64 pid) {
    const QByteArray status = ReadProc(pid, "status");
    const int at = status.indexOf("VmRSS:");
    if (at < 0) {
        return 0;
    }
    const int end = status.indexOf('\n', at);
    return status.mid(at + 6, end - at - 6).trimmed().split(' ').value(0).toLongLong();
}

}  // namespace

ServerMemory::ServerMemory()
    : thread_([this] {
          while (!stop_.load()) {
              Sample();
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
      }) {}

ServerMemory::~ServerMemory() {
    Stop();
}

MemoryPeak ServerMemory::Stop() {
    // A second call, such as the destructor's, finds the thread joined and returns the same peak.
    if (thread_.joinable()) {
        stop_ = true;
        thread_.join();
        Sample();
    }
    return peak_;
}

void ServerMemory::Sample() {
    QHash<qint64, qint64> parent;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok) {
            parent.insert(pid, ParentOf(pid));
        }
    }
    const qint64 self = getpid();
    qint64 allKb = 0;
    int servers = 0;
    for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
        // Below this process, at any depth.
        qint64 up = it.value();
        // Climbs until it meets this process or runs out of parents. The depth limit ends the
        // climb if parents read at different moments form a loop.
        for (int depth = 0; up > 1 && up != self && depth < 64; ++depth) {
            up = parent.value(up, 0);
        }
        if (up != self) {
            continue;
        }
        const qint64 kb = RssKb(it.key());
        if (kb > 0) {
            allKb += kb;
            ++servers;
            peak_.serverMb = std::max(peak_.serverMb, kb / 1024.0);
        }
    }
    peak_.allMb = std::max(peak_.allMb, allKb / 1024.0);
    peak_.servers = std::max(peak_.servers, servers);
}

}  // namespace tobrane::bench
