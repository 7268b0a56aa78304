// Merge speed against its floor, the plain UNO merge in one server (no call of our backend):
// the first source loaded once, each further source inserted at the end with
// insertDocumentFromURL after a paragraph that starts a new page, one store. Also printed: the
// same storing after every source, which is what keeping the target on disk after every source
// costs at least.
//
//   build/bench/merge_bench [SOURCES]      SOURCES ten-page .docx (default 30)
// The merge run on the warm server (K = 1), then with servers of its own, K = 1 and the default
// K (the target's server and K - 1 helpers), their start in their time as in a user's run.
// TOBRANE_BENCH_PROFILE=1 prints the time spent in each backend call of the warm run.

#include "BenchDocs.h"
#include "BenchTable.h"
#include "KeptPool.h"
#include "OurServer.h"
#include "PlainOffice.h"
#include "automation/ServerPool.h"
#include "merge/MergeWindowDouble.h"
#include "merge/RunMerge.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

using namespace tobrane;
using tobrane::test::DocLayout;

namespace {

QList<DocLayout> Sources(int count) {
    const QString words = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the committee reviews the quarterly "
        "figures and the weather stays mild over the harbour for the whole afternoon. ");
    QList<DocLayout> layouts;
    for (int d = 0; d < count; ++d) {
        DocLayout layout;
        layout.name = QStringLiteral("source%1.docx").arg(d + 1, 2, 10, QLatin1Char('0'));
        layout.landscape = d % 5 == 4;
        for (int p = 0; p < 10; ++p) {
            QStringList paragraphs;
            paragraphs << QStringLiteral("Document %1, page %2").arg(d + 1).arg(p + 1);
            for (int k = 0; k < 6; ++k) {
                paragraphs << words.repeated(3);
            }
            layout.pages << paragraphs;
        }
        layouts << layout;
    }
    return layouts;
}

RunResult MergeRun(automation::ApplicationFactory& factory, const QStringList& files,
                   const QString& target, int servers = 1) {
    QFile::remove(target);
    merge::test::MergeWindowDouble window;
    window.files = files;
    window.unitedFile = target;
    window.pageBreakNextPage = true;
    return merge::RunMerge(window, factory, automation::ServerKind::Word, servers);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;

    QTemporaryDir dir(QDir::tempPath() + "/tobrane-bench-XXXXXX");
    bench::KeepIfAsked(dir);
    const QStringList files = bench::MakeDocuments(dir.path(), Sources(count));
    if (files.isEmpty()) {
        return 1;
    }
    // The runs' folders go beside the documents, where the warm server may read.
    QDir(dir.path()).mkdir(QStringLiteral("tmp"));
    qputenv("TMP", dir.filePath(QStringLiteral("tmp")).toLocal8Bit());

    std::vector<bench::Row> rows;
    try {
        bench::PlainOffice office({dir.path()});
        const QString target = dir.filePath(QStringLiteral("floor.docx"));
        office.Merge(files.mid(0, 2), target, false);  // warms the new server up
        bench::Row once{QStringLiteral("floor: plain merge, one store")};
        once.run = bench::Measure([&] { office.Merge(files, target, false); });
        once.floor = once.run.seconds;
        bench::Row each{QStringLiteral("plain merge, a store after every source")};
        each.run = bench::Measure([&] { office.Merge(files, target, true); });
        each.floor = once.floor;
        rows.push_back(once);
        rows.push_back(each);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor failed: %s\n", e.what());
        return 1;
    }

    bench::OurServer server;
    server.Readable(dir.path());
    if (!server.Warm(files.first())) {
        return 1;
    }
    // Warm the run's own first steps too, as the floor's were.
    MergeRun(server.Factory(), files.mid(0, 2), dir.filePath(QStringLiteral("warm.docx")));
    server.Report(QStringLiteral("warm-up"));

    RunResult result;
    bench::Row ours{QStringLiteral("merge run, warm")};
    ours.run = bench::Measure([&] {
        result = MergeRun(server.Factory(), files, dir.filePath(QStringLiteral("ours.docx")));
    });
    if (!result.complete()) {
        std::fprintf(stderr, "merge run failed: %s\n", qPrintable(result.failures.join("; ")));
        return 1;
    }
    ours.floor = rows.front().floor;
    ours.goal = 2.0;
    rows.push_back(ours);
    server.Report(ours.work);
    server.End();

    const int defaultK = automation::DefaultServerCount();
    automation::libreoffice::LibreOfficeFactory fresh;
    std::vector<int> ks{1};
    if (defaultK > 1) {
        ks.push_back(defaultK);
    }
    for (const int k : ks) {
        bench::Row row{QStringLiteral("merge run, start incl.")};
        row.k = k;
        row.run = bench::Measure([&] {
            result =
                MergeRun(fresh, files, dir.filePath(QStringLiteral("ours-k%1.docx").arg(k)), k);
        });
        if (!result.complete()) {
            std::fprintf(stderr, "merge run (K = %d) failed: %s\n", k,
                         qPrintable(result.failures.join("; ")));
            return 1;
        }
        row.floor = rows.front().floor;
        row.goal = 2.0;
        rows.push_back(row);
    }
    // The window's next run: the default K on servers kept from a first run, not timed.
    {
        bench::KeptPool kept;
        kept.Factory().KeepAtMost(defaultK);
        MergeRun(kept.Factory(), files, dir.filePath(QStringLiteral("kept-first.docx")), defaultK);
        bench::Row row{QStringLiteral("merge run, kept pool")};
        row.k = defaultK;
        row.run = bench::Measure([&] {
            result = MergeRun(kept.Factory(), files, dir.filePath(QStringLiteral("kept.docx")),
                              defaultK);
        });
        if (!result.complete()) {
            std::fprintf(stderr, "merge run (kept pool) failed: %s\n",
                         qPrintable(result.failures.join("; ")));
            return 1;
        }
        row.floor = rows.front().floor;
        row.goal = 2.0;
        rows.push_back(row);
    }

    std::printf("merge of %d ten-page documents (.docx), a new page for each\n", count);
    bench::PrintTable(rows);
    std::printf("merge run / store after every source: %.2f\n",
                ours.run.seconds / rows[1].run.seconds);
    return 0;
}
