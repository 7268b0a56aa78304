// A batch: 16 ten-page documents split every 2 pages in one run, against the floor of loading
// and storing each of them once with plain UNO calls in one server.
//
//   build/bench/batch_bench
// TOBRANE_BENCH_PROFILE=1 prints the time spent in each backend call.

#include "BenchDocs.h"
#include "BenchTable.h"
#include "KeptPool.h"
#include "OurServer.h"
#include "PlainOffice.h"
#include "SplitRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

using namespace tobrane;

namespace {

constexpr int kDocuments = 16;
constexpr int kPages = 10;
constexpr int kEvery = 2;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir work(QDir::tempPath() + "/tobrane-bench-XXXXXX");
    bench::KeepIfAsked(work);
    QList<test::DocLayout> layouts;
    for (int d = 1; d <= kDocuments; ++d) {
        layouts << bench::PagedLayout(
            QStringLiteral("batch%1.docx").arg(d, 2, 10, QLatin1Char('0')), kPages);
    }
    const QStringList files = bench::MakeDocuments(work.path(), layouts);
    if (files.isEmpty()) {
        return 1;
    }
    // The runs' folders go beside the documents, where the warm server may read.
    QDir(work.path()).mkdir(QStringLiteral("tmp"));
    qputenv("TMP", work.filePath(QStringLiteral("tmp")).toLocal8Bit());

    std::vector<bench::Row> rows;
    try {
        bench::PlainOffice office({work.path()});
        const QString copy = work.path() + "/floor-copy.docx";
        office.LoadAndStore(files.first(), copy);  // warms the new server up
        bench::Row floor{QStringLiteral("floor: plain load + store of each")};
        floor.run = bench::Measure([&] {
            for (const QString& f : files) {
                office.LoadAndStore(f, copy);
            }
        });
        floor.floor = floor.run.seconds;
        rows.push_back(floor);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor failed: %s\n", e.what());
        return 1;
    }

    bench::OurServer server;
    server.Readable(work.path());
    if (!server.Warm(files.first())) {
        return 1;
    }

    // The warm shared server, as before; then K = 1 and K = 4 each with servers of their own,
    // their start included, as a user's run has them.
    const auto split = [&](automation::ApplicationFactory& factory, int k, const QString& what) {
        const QString out = work.path() + QStringLiteral("/parts-%1").arg(rows.size());
        RunResult result;
        bench::Row row;
        row.k = k;
        row.run =
            bench::Measure([&] { result = bench::SplitEvery(factory, files, out, kEvery, k); });
        if (!result.complete()) {
            std::fprintf(stderr, "the batch did not complete: %s\n",
                         qPrintable(result.failures.join("; ")));
        }
        row.work = QStringLiteral("split every %1 pages: %2 parts%3")
                       .arg(kEvery)
                       .arg(QDir(out).entryList(QDir::Files).size())
                       .arg(what);
        row.floor = rows.front().floor;
        rows.push_back(row);
        return row.run.seconds;
    };
    split(server.Factory(), 1, QStringLiteral(", warm"));
    server.Report(rows.back().work);
    server.End();
    automation::libreoffice::LibreOfficeFactory lo;
    // With profiling, the calls of the runs on servers of their own too, summed over servers.
    const bool profile = qEnvironmentVariableIntValue("TOBRANE_BENCH_PROFILE") != 0;
    bench::CallTimes times;
    bench::TimingFactory timed(lo, times);
    automation::ApplicationFactory& fresh =
        profile ? static_cast<automation::ApplicationFactory&>(timed) : lo;
    const auto report = [&](int k) {
        if (profile) {
            times.Print(
                qPrintable(rows.back().work + QStringLiteral(", K = %1 (all servers):").arg(k)));
        }
        times.Clear();
    };
    const double one = split(fresh, 1, QStringLiteral(", start incl."));
    report(1);
    const double four = split(fresh, 4, QStringLiteral(", start incl."));
    report(4);
    // The window's next run: its servers kept from a first run, not timed.
    double keptTimes[2] = {};
    for (const int k : {1, 4}) {
        bench::KeptPool kept(profile ? &times : nullptr);
        kept.Factory().KeepAtMost(k);
        bench::SplitEvery(kept.Factory(), files, work.path() + QStringLiteral("/first-%1").arg(k),
                          kEvery, k);
        times.Clear();
        keptTimes[k == 4] = split(kept.Factory(), k, QStringLiteral(", kept pool"));
        report(k);
    }

    std::printf("batch: %d documents of %d pages (.docx)\n", kDocuments, kPages);
    bench::PrintTable(rows);
    std::printf("K = 4 is %.2fx faster than K = 1, start included (goal: at least 3x)\n",
                one / four);
    std::printf("K = 4 is %.2fx faster than K = 1 on servers kept from a run before\n",
                keptTimes[0] / keptTimes[1]);
    return 0;
}
