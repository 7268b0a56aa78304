// Several split processes at once, into one output folder, of documents with the same name:
// every part of every run is there under a name of its own, and none replaced another.

#include "fake/DocLayout.h"
#include "support/TempTree.h"

#include <QProcess>
#include <QSet>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace tobrane {
namespace {

using test::ListTree;
using test::TempTree;

TEST(ConcurrentSplit, PartsOfRunsAtOnceNeverReplaceEachOther) {
    constexpr int kRuns = 4;
    constexpr int kPages = 8;
    TempTree tree;
    const QString out = tree.mkdir("out");
    QSet<QString> expected;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int r = 0; r < kRuns; ++r) {
        std::vector<QString> pages;
        for (int p = 1; p <= kPages; ++p) {
            const QString text = QStringLiteral("run%1 page%2\r").arg(r).arg(p);
            pages.push_back(p < kPages ? text + "\f" : text);
            expected << text;
        }
        const QString source = tree.file(QStringLiteral("in%1/report.docx").arg(r));
        tree.mkdir(QStringLiteral("in%1").arg(r));
        fake::WriteDocument(source, {.pages = pages});
        auto run = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Long enough that every run names its parts while the others store theirs.
        env.insert("TOBRANE_FAKE_STORE_DELAY_MS", "30");
        env.insert("TMP", tree.path());
        run->setProcessEnvironment(env);
        run->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run->setProgram(QStringLiteral(TOBRANE_FAKE_CLI));
        run->setArguments({"split", "--every", "1", "--out", out, source});
        runs.push_back(std::move(run));
    }
    for (auto& run : runs) {
        run->start();
    }
    for (auto& run : runs) {
        ASSERT_TRUE(run->waitForFinished(60000));
        EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run->exitCode(), 0);
    }

    const QStringList parts = ListTree(out);
    EXPECT_EQ(parts.size(), kRuns * kPages) << parts.join(' ').toStdString();
    QSet<QString> found;
    for (const QString& name : parts) {
        EXPECT_FALSE(name.startsWith('.')) << "left behind: " << name.toStdString();
        const QString text = fake::ReadDocument(out + "/" + name).Text();
        // A part ending with its page break loses it and keeps the final mark.
        found << (text.endsWith("\r\r") ? text.chopped(1) : text);
    }
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace tobrane
