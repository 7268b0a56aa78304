// Several tobrane-cli processes at once, each with its own LibreOffice, splitting documents of
// the same name into one output folder: every part of every run is there, none replaced.
// (The runs' timing decides whether two of them name a part at once; the fake backend's test
// of the same forces it.)

#include "support/DocumentOracle.h"
#include "support/TempTree.h"

#include <QFile>
#include <QProcess>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace tobrane {
namespace {

using test::DocLayout;
using test::ListTree;
using test::Oracle;
using test::TempTree;

// The words on a page tell its run and its number, as in "Bee page four", so the text of a part
// shows where it came from whatever its file is called. Three runs of six pages make 18 expected
// texts, one for each part.
TEST(ConcurrentSplitLo, PartsOfRunsAtOnceNeverReplaceEachOther) {
    const QStringList runWords = {QStringLiteral("Ant"), QStringLiteral("Bee"),
                                  QStringLiteral("Cat")};
    const QStringList pageWords = {QStringLiteral("one"),   QStringLiteral("two"),
                                   QStringLiteral("three"), QStringLiteral("four"),
                                   QStringLiteral("five"),  QStringLiteral("six")};
    TempTree tree;
    QList<DocLayout> layouts;
    QStringList expected;
    for (const QString& run : runWords) {
        DocLayout layout{run + QStringLiteral(".docx"), {}};
        for (const QString& page : pageWords) {
            layout.pages << QStringList{run + QStringLiteral(" page ") + page};
            expected << test::Normalize(run + QStringLiteral(" page ") + page);
        }
        layouts << layout;
    }
    const QStringList made = Oracle().Make(tree.mkdir(QStringLiteral("made")), layouts);
    // One process is started for each document made, so a missing one would leave its pages
    // expected but never split.
    ASSERT_EQ(made.size(), runWords.size());

    const QString out = tree.mkdir(QStringLiteral("out"));
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int r = 0; r < made.size(); ++r) {
        // The documents were made in one folder and needed different names; copied as report.docx
        // into in0, in1 and in2, they make the runs want the same part names in out.
        const QString source = tree.copyIn(made[r], QStringLiteral("in%1/report.docx").arg(r));
        auto run = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A TMP for each run lets the end of the test tell whose files were left.
        env.insert(QStringLiteral("TMP"), tree.mkdir(QStringLiteral("tmp%1").arg(r)));
        run->setProcessEnvironment(env);
        run->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run->setProgram(QStringLiteral(TOBRANE_CLI));
        run->setArguments({QStringLiteral("split"), QStringLiteral("--every"), QStringLiteral("1"),
                           QStringLiteral("--out"), out, source});
        runs.push_back(std::move(run));
    }
    // Started only once all are set up, so that copying the sources does not spread the starts.
    for (auto& run : runs) {
        run->start();
    }
    for (auto& run : runs) {
        ASSERT_TRUE(run->waitForFinished(240000));
        EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run->exitCode(), 0);
    }

    const QStringList names = ListTree(out);
    ASSERT_EQ(names.size(), expected.size()) << names.join(' ').toStdString();
    QStringList parts;
    for (const QString& name : names) {
        // Which run gets which name depends on timing, so only the common beginning can be
        // checked.
        EXPECT_TRUE(name.startsWith(QStringLiteral("report"))) << name.toStdString();
        parts << out + QLatin1Char('/') + name;
    }
    const auto rendered = Oracle().Render(parts);
    QStringList found;
    for (const QString& part : parts) {
        ASSERT_TRUE(rendered.value(part).ok) << part.toStdString();
        found << rendered.value(part).body;
    }
    // The names' order says nothing about the runs, so both sides are sorted. They stay lists, not
    // sets: a page found twice in place of another still fails.
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected);
    for (int r = 0; r < made.size(); ++r) {
        EXPECT_EQ(ListTree(tree.file(QStringLiteral("tmp%1").arg(r))), QStringList())
            << "temporary files left";
    }
}

}  // namespace
}  // namespace tobrane
