// A batch: 16 ten-page documents split every 2 pages in one run, against the floor of loading
// and storing each of them once with plain UNO calls in one server.
//
//   build/bench/batch_bench
// TOBRANE_BENCH_PROFILE=1 prints the time spent in each backend call.

#include "BenchDocs.h"
#include "BenchTable.h"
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

    std::vector<bench::Row> rows;
    try {
        bench::PlainOffice office;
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
    if (!server.Warm(files.first())) {
        return 1;
    }

    // K = 1 only: the split run drives one server; a row for K = 4 joins once it can use several.
    const QString out = work.path() + "/parts";
    RunResult result;
    bench::Row row;
    row.run =
        bench::Measure([&] { result = bench::SplitEvery(server.Factory(), files, out, kEvery); });
    if (!result.complete()) {
        std::fprintf(stderr, "the batch did not complete: %s\n",
                     qPrintable(result.failures.join("; ")));
    }
    row.work = QStringLiteral("split every %1 pages: %2 parts")
                   .arg(kEvery)
                   .arg(QDir(out).entryList(QDir::Files).size());
    row.floor = rows.front().floor;
    rows.push_back(row);
    server.Report(row.work);
    server.End();

    std::printf("batch: %d documents of %d pages (.docx)\n", kDocuments, kPages);
    bench::PrintTable(rows);
    std::printf("goal: K = 4 at least 3x faster than K = 1 (K = 4 once the run has a pool)\n");
    return 0;
}
