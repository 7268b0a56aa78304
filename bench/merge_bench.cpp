// Merges 30 generated ten-page documents with the merge run and compares it with the least a
// merge can do in the same server: the target opened once, every source inserted, one save.
//
//   merge_bench [SOURCES]      (default 30)
// Prints both times and their ratio; the goal is a ratio of at most 2.

#include "TimingAutomation.h"
#include "automation/Word.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "merge/MergeWindowDouble.h"
#include "merge/RunMerge.h"
#include "support/DocumentOracle.h"
#include "support/SharedLibreOffice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>

using namespace tobrane;
using namespace tobrane::merge::test;
using tobrane::test::DocLayout;
using tobrane::test::Oracle;
using tobrane::test::SharedLibreOffice;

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

double RunOurs(SharedLibreOffice& server, const QStringList& files, const QString& target) {
    QFile::remove(target);
    MergeWindowDouble window;
    window.files = files;
    window.unitedFile = target;
    window.pageBreakNextPage = true;
    QElapsedTimer timer;
    timer.start();
    const RunResult result = merge::RunMerge(window, server, automation::ServerKind::Word);
    const double seconds = timer.elapsed() / 1000.0;
    if (!result.complete()) {
        std::fprintf(stderr, "merge run failed: %s\n",
                     result.failures.join(QStringLiteral("; ")).toLocal8Bit().constData());
        return -1;
    }
    return seconds;
}

// The floor: one open of the target, every source inserted with its next-page section, one save.
double RunFloor(SharedLibreOffice& server, const QStringList& files, const QString& target,
                const QList<DocLayout>& layouts) {
    QFile::remove(target);
    automation::Application& app = server.Shared();
    QElapsedTimer timer;
    timer.start();
    auto first = app.Documents().Open(files[0], true);
    first->SaveAs(target, automation::wdFormatXMLDocument);
    first->Close();
    auto doc = app.Documents().Open(target, false);
    for (int i = 1; i < files.size(); ++i) {
        automation::Selection& selection = app.Selection();
        selection.EndKey(automation::wdStory);
        selection.InsertBreak(automation::wdSectionBreakNextPage);
        selection.SetStart(selection.End() + 1);
        auto range = doc->Range(selection.Start(), doc->Content()->End());
        range->PageSetup()->SetOrientation(layouts[i].landscape ? automation::wdOrientLandscape
                                                                : automation::wdOrientPortrait);
        range->InsertFile(files[i]);
    }
    doc->Save();
    doc->Close();
    return timer.elapsed() / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;

    QTemporaryDir dir;
    const QList<DocLayout> layouts = Sources(count);
    std::fprintf(stderr, "generating %d ten-page documents...\n", count);
    const QStringList files = Oracle().Make(dir.path(), layouts);
    for (const QString& f : files) {
        if (!QFile::exists(f)) {
            std::fprintf(stderr, "could not generate %s\n", f.toLocal8Bit().constData());
            return 1;
        }
    }

    automation::libreoffice::LibreOfficeFactory lo;
    // TOBRANE_BENCH_PROFILE=1: where the time goes, call by call.
    const bool profile = qEnvironmentVariableIntValue("TOBRANE_BENCH_PROFILE") != 0;
    bench::CallTimes times;
    bench::TimingFactory timed(lo, times);
    SharedLibreOffice server(profile ? static_cast<automation::ApplicationFactory&>(timed) : lo);
    try {
        // Warm the server up, then each merge once: the target grows to hundreds of pages, so a
        // round takes minutes.
        RunFloor(server, files.mid(0, 2), dir.filePath(QStringLiteral("warm.docx")), layouts);
        times.Clear();
        const double floor =
            RunFloor(server, files, dir.filePath(QStringLiteral("floor.docx")), layouts);
        std::fprintf(stderr, "keep-open-store-once: %.2f s\n", floor);
        if (profile) {
            times.Print("keep-open-store-once:");
            times.Clear();
        }
        const double ours = RunOurs(server, files, dir.filePath(QStringLiteral("ours.docx")));
        if (ours < 0) {
            return 1;
        }
        if (profile) {
            times.Print("merge run:");
        }
        std::printf(
            "merge of %d ten-page documents: merge run %.2f s, keep-open-store-once %.2f s, "
            "ratio %.2f (goal <= 2.0)\n",
            count, ours, floor, ours / floor);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
