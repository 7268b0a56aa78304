/*
 * Lays out the test pages in memory, has the oracle write them to disk and checks that the files
 * exist before a benchmark uses them. Messages go to stderr, apart from the tables printed on
 * stdout.
 */
#include "BenchDocs.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace tobrane::bench {

test::DocLayout PagedLayout(const QString& name, int pages) {
    test::DocLayout layout;
    layout.name = name;
    for (int p = 1; p <= pages; ++p) {
        // One arg call fills both %1 markers, so page 3 starts with "第3页 Page 3".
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
    return layout;
}

QStringList MakeDocuments(const QString& dir, const QList<test::DocLayout>& layouts) {
    QElapsedTimer timer;
    timer.start();
    const QStringList made = test::Oracle().Make(dir, layouts);
    // One missing file discards the whole list, so callers need to test only for emptiness.
    for (const QString& file : made) {
        if (!QFile::exists(file)) {
            std::fprintf(stderr, "could not generate %s\n", qPrintable(file));
            return {};
        }
    }
    std::fprintf(stderr, "generated %lld document(s) in %.1f s\n",
                 static_cast<long long>(made.size()), timer.elapsed() / 1000.0);
    return made;
}

void KeepIfAsked(QTemporaryDir& dir) {
    if (qEnvironmentVariableIntValue("TOBRANE_BENCH_KEEP") != 0) {
        // Without this the folder is deleted when dir is destroyed.
        dir.setAutoRemove(false);
        std::fprintf(stderr, "keeping %s\n", qPrintable(dir.path()));
    }
}

}  // namespace tobrane::bench
