// Split speed against its floor: one load and one store of the source with plain UNO calls in
// one server (no call of our backend). Generates the document, measures the floor, then splits
// it with the split run, and prints each split as a ratio to the floor, with the servers' memory.
//
//   build/bench/split_bench                 200 pages: 20 parts and one-page parts
//   build/bench/split_bench --large         1,500 pages: 20 parts only (about a minute)
//   build/bench/split_bench --pages N       N pages: 20 parts and one-page parts
// TOBRANE_BENCH_PROFILE=1 prints the time spent in each backend call of every split, the
// floor's steps, and the plain UNO steps of the same splits for comparison.

#include "BenchDocs.h"
#include "BenchTable.h"
#include "KeptPool.h"
#include "OurServer.h"
#include "PlainOffice.h"
#include "SplitRun.h"
#include "automation/ServerPool.h"
#include "automation/libreoffice/LibreOfficeFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>

using namespace tobrane;

namespace {

constexpr int kDefaultPages = 200;
constexpr int kLargePages = 1500;

struct Split {
    int every = 1;  // pages per part
    double goal = 0;
};

// The median of three, each after a first load that warms the new server up. With profiling,
// the floor's steps and those of a plain split for each of `splits` are printed.
double FloorSeconds(const QString& source, const QString& work, const std::vector<Split>& splits,
                    bool profile, bench::MemoryPeak* memory) {
    bench::PlainOffice office({work});
    const QString copy = work + "/floor-copy.docx";
    office.LoadAndStore(source, copy);
    bench::CallTimes steps;
    std::vector<double> times;
    const bench::Measured m = bench::Measure([&] {
        for (int i = 0; i < 3; ++i) {
            times.push_back(office.LoadAndStore(source, copy, &steps));
        }
    });
    *memory = m.memory;
    std::sort(times.begin(), times.end());
    if (profile) {
        steps.Print("floor, three times:");
        for (const Split& split : splits) {
            steps.Clear();
            const QString out = work + QStringLiteral("/plain%1").arg(split.every);
            QDir().mkpath(out);
            const int parts = office.Split(source, split.every, out, steps);
            steps.Print(qPrintable(
                QStringLiteral("plain UNO steps of a split every %1 page(s), %2 parts (not a "
                               "floor: no trims, lists, orientation):")
                    .arg(split.every)
                    .arg(parts)));
        }
    }
    return times[1];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int pages = kDefaultPages;
    if (args.contains(QStringLiteral("--large"))) {
        pages = kLargePages;
    }
    const int at = static_cast<int>(args.indexOf(QStringLiteral("--pages")));
    if (at >= 0) {
        pages = std::max(1, args.value(at + 1).toInt());
    }
    // 20 parts always; one-page parts only where they take seconds, not minutes.
    std::vector<Split> splits{{std::max(1, pages / 20), 2.0}};
    if (pages < kLargePages) {
        splits.push_back({1, 4.0});
    }

    QTemporaryDir work(QDir::tempPath() + "/tobrane-bench-XXXXXX");
    bench::KeepIfAsked(work);
    const QStringList made = bench::MakeDocuments(
        work.path(), {bench::PagedLayout(QStringLiteral("bench.docx"), pages)});
    if (made.isEmpty()) {
        return 1;
    }
    const QString source = made.first();
    // The runs' folders go beside the document, where the warm server may read.
    QDir(work.path()).mkdir(QStringLiteral("tmp"));
    qputenv("TMP", work.filePath(QStringLiteral("tmp")).toLocal8Bit());

    const bool profile = qEnvironmentVariableIntValue("TOBRANE_BENCH_PROFILE") != 0;
    std::vector<bench::Row> rows;
    try {
        bench::Row floor{QStringLiteral("floor: plain load + store (median of 3)")};
        floor.run.seconds = FloorSeconds(source, work.path(), splits, profile, &floor.run.memory);
        floor.floor = floor.run.seconds;
        rows.push_back(floor);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor failed: %s\n", e.what());
        return 1;
    }

    bench::OurServer server;
    server.Readable(work.path());
    if (!server.Warm(source)) {
        return 1;
    }

    // K = 1 on the warm server; then K = 1 and the default K with servers of their own (one
    // at once, the others when the document's parts are shared with them): their start is in
    // their time, as in a user's first run; then the default K on servers kept from a first
    // run, not timed, as in the window's next run. The warm server has ended by then, so that
    // the memory is that of the run's own servers.
    const int defaultK = automation::DefaultServerCount();
    automation::libreoffice::LibreOfficeFactory lo;
    // With profiling, the calls of the runs on servers of their own too, summed over servers.
    bench::CallTimes freshTimes;
    bench::TimingFactory timedFresh(lo, freshTimes);
    automation::ApplicationFactory& fresh =
        profile ? static_cast<automation::ApplicationFactory&>(timedFresh) : lo;
    std::optional<bench::KeptPool> kept;
    enum class Servers { Warm, Own, Kept };
    struct Variant {
        int k;
        Servers servers;
    };
    // Each kind of servers in turn, so that no server of one is left while another runs.
    std::vector<std::pair<Split, Variant>> runs;
    for (const Split& s : splits) {
        runs.push_back({s, {1, Servers::Warm}});
    }
    for (const Split& s : splits) {
        runs.push_back({s, {1, Servers::Own}});
        if (defaultK > 1) {
            runs.push_back({s, {defaultK, Servers::Own}});
        }
    }
    for (const Split& s : splits) {
        runs.push_back({s, {defaultK, Servers::Kept}});
    }
    const char* const kinds[] = {"warm", "cold", "kept"};
    for (const auto& [s, v] : runs) {
        {
            if (v.servers != Servers::Warm) {
                server.End();
            }
            if (v.servers == Servers::Kept && !kept) {
                kept.emplace(profile ? &freshTimes : nullptr);
            }
            automation::ApplicationFactory& factory = v.servers == Servers::Warm  ? server.Factory()
                                                      : v.servers == Servers::Own ? fresh
                                                                                  : kept->Factory();
            const QString out = work.path() + QStringLiteral("/every%1-k%2-%3")
                                                  .arg(s.every)
                                                  .arg(v.k)
                                                  .arg(kinds[static_cast<int>(v.servers)]);
            if (v.servers == Servers::Kept) {
                // The window's first run, which leaves its servers for the next.
                factory.KeepAtMost(v.k);
                bench::SplitEvery(factory, {source}, out + QStringLiteral("-first"), s.every, v.k);
                freshTimes.Clear();
            }
            RunResult result;
            bench::Row row;
            row.k = v.k;
            row.run = bench::Measure(
                [&] { result = bench::SplitEvery(factory, {source}, out, s.every, v.k); });
            const auto parts = QDir(out).entryList(QDir::Files).size();
            if (!result.complete()) {
                std::fprintf(stderr, "split every %d did not complete: %s\n", s.every,
                             qPrintable(result.failures.join("; ")));
            }
            const QString how[] = {QStringLiteral(", warm"), QStringLiteral(", start incl."),
                                   QStringLiteral(", kept pool")};
            row.work = QStringLiteral("every %1 page(s): %2 parts%3")
                           .arg(s.every)
                           .arg(parts)
                           .arg(how[static_cast<int>(v.servers)]);
            row.floor = rows.front().floor;
            row.goal = s.goal;
            rows.push_back(row);
            if (v.servers == Servers::Warm) {
                server.Report(row.work);
            } else if (profile) {
                freshTimes.Print(
                    qPrintable(QStringLiteral("%1, K = %2 (all servers):").arg(row.work).arg(v.k)));
                freshTimes.Clear();
            }
        }
    }
    server.End();

    std::printf("document: %d pages (.docx)\n", pages);
    bench::PrintTable(rows);
    return 0;
}
