#pragma once
// The figures a benchmark prints: one row per run, each with its server count K, its time, the
// floor it is measured against and the servers' memory while it ran.

#include "ServerMemory.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <utility>
#include <vector>

namespace tobrane::bench {

struct Measured {
    double seconds = 0;
    MemoryPeak memory;
};

// Times f() and samples the servers' memory meanwhile.
template <typename F>
Measured Measure(F&& f) {
    ServerMemory memory;
    QElapsedTimer timer;
    timer.start();
    std::forward<F>(f)();
    Measured m;
    m.seconds = timer.elapsed() / 1000.0;
    m.memory = memory.Stop();
    return m;
}

struct Row {
    explicit Row(QString w = {}) : work(std::move(w)) {}
    QString work;
    int k = 1;  // servers the run used
    Measured run;
    double floor = 0;  // seconds of the floor this row is compared with
    double goal = 0;   // the ratio to reach; 0: none
};

inline void PrintTable(const std::vector<Row>& rows) {
    std::printf("%-42s %2s %9s %9s %7s %6s %10s %10s\n", "work", "K", "time s", "floor s", "ratio",
                "goal", "all MB", "server MB");
    for (const Row& r : rows) {
        const QByteArray goal = r.goal > 0 ? QByteArray::number(r.goal, 'f', 1) : "-";
        std::printf("%-42s %2d %9.2f %9.2f %7.2f %6s %10.0f %10.0f\n", qPrintable(r.work), r.k,
                    r.run.seconds, r.floor, r.floor > 0 ? r.run.seconds / r.floor : 0.0,
                    goal.constData(), r.run.memory.allMb, r.run.memory.serverMb);
    }
    std::printf(
        "(ratio: time / floor; all MB: the most VmRSS of all servers together at one moment; "
        "server MB: the most of one server)\n");
}

}  // namespace tobrane::bench
