// Split speed against the floor of any layout-aware split: loading and saving the document once.
// Generates a 200-page .docx, then in one LibreOffice session times load + save, a split into
// 20 parts and a split into one-page parts, and prints each as a ratio to load + save.
//
//   build/bench/split_bench [PAGES]

#include "TimingAutomation.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "split/RunSplit.h"
#include "split/SplitWindowDouble.h"
#include "support/DocumentOracle.h"
#include "support/SharedLibreOffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace tobrane;

namespace {

// A .docx of `pages` pages, each beginning with a page break and holding a few paragraphs,
// written by the oracle's soffice (a private profile).
QString MakeDocx(const QString& dir, int pages) {
    test::DocLayout layout;
    layout.name = QStringLiteral("bench.docx");
    for (int p = 1; p <= pages; ++p) {
        QStringList paragraphs{QStringLiteral("第%1页 Page %1").arg(p)};
        for (int k = 1; k <= 8; ++k) {
            paragraphs << QStringLiteral(
                              "Paragraph %1 of page %2: the quick brown fox jumps over the lazy "
                              "dog; 敏捷的棕色狐狸跳过了懒狗。 Lorem ipsum dolor sit amet, "
                              "consectetur adipiscing elit.")
                              .arg(k)
                              .arg(p);
        }
        layout.pages << paragraphs;
    }
    const QStringList made = test::Oracle().Make(dir, {layout});
    return made.isEmpty() || !QFile::exists(made.first()) ? QString() : made.first();
}

double SplitSeconds(automation::ApplicationFactory& factory, const QString& source,
                    const QString& out, int every, int* parts) {
    QDir().mkpath(out);
    split::test::SplitWindowDouble window;
    window.files = {source};
    window.splitMode = split::SplitMode::EveryPages;
    window.pages = QString::number(every);
    window.outputFolder = split::OutputFolder::Chosen;
    window.outDir = out + "/";
    QElapsedTimer t;
    t.start();
    const RunResult result = split::RunSplit(window, factory, automation::ServerKind::Word);
    const double s = t.elapsed() / 1000.0;
    *parts = static_cast<int>(QDir(out).entryList(QDir::Files).size());
    if (!result.complete()) {
        std::fprintf(stderr, "split every %d did not complete: %s\n", every,
                     qPrintable(result.failures.join("; ")));
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir work(QDir::tempPath() + "/tobrane-bench-XXXXXX");
    const QString source = MakeDocx(work.path(), pages);
    if (source.isEmpty()) {
        std::fprintf(stderr, "could not generate the %d-page document\n", pages);
        return 1;
    }

    automation::libreoffice::LibreOfficeFactory lo;
    // TOBRANE_BENCH_PROFILE=1: where the time goes, call by call.
    const bool profile = qEnvironmentVariableIntValue("TOBRANE_BENCH_PROFILE") != 0;
    bench::CallTimes times;
    bench::TimingFactory timed(lo, times);
    automation::ApplicationFactory& real =
        profile ? static_cast<automation::ApplicationFactory&>(timed) : lo;
    test::SharedLibreOffice factory(real);
    auto handle = factory.Create();
    if (!handle) {
        std::fprintf(stderr, "no LibreOffice server\n");
        return 1;
    }
    // The first load of a new server warms it up; it is not the floor being measured.
    handle->Documents().Open(source, true)->Close(false);

    QElapsedTimer t;
    t.start();
    {
        const auto doc = handle->Documents().Open(source, true);
        doc->SaveAs(work.path() + "/copy.docx");
        doc->Close(false);
    }
    const double floor = t.elapsed() / 1000.0;

    int parts20 = 0;
    int partsEach = 0;
    const int every = std::max(1, pages / 20);
    times.Clear();
    const double s20 = SplitSeconds(factory, source, work.path() + "/p20", every, &parts20);
    if (profile) {
        times.Print("split into parts of several pages:");
        times.Clear();
    }
    const double s1 = SplitSeconds(factory, source, work.path() + "/p1", 1, &partsEach);
    if (profile) {
        times.Print("split into one-page parts:");
    }
    factory.End();

    std::printf("document: %d pages (.docx)\n", pages);
    std::printf("load + save once:        %7.2f s  ratio 1.00\n", floor);
    std::printf("split into %3d parts:    %7.2f s  ratio %.2f  (goal <= 2.0)\n", parts20, s20,
                s20 / floor);
    std::printf("split into %3d parts:    %7.2f s  ratio %.2f  (goal <= 4.0)\n", partsEach, s1,
                s1 / floor);
    return 0;
}
