// tobrane-cli splitting and merging documents whose picture links to a file elsewhere on the
// machine: the server never opens that file (a copy of a range would read it), the results
// keep the link, and documents outside the temporary folder are read as ever.

#include "support/FileOpenWatch.h"
#include "support/MiniDocx.h"
#include "support/TempTree.h"

#include <QFile>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

namespace tobrane {
namespace {

using test::TempTree;

// Environments drop TOBRANE_LO_READABLE (this program's temporary folder) and set TMP and
// TMPDIR to a folder no linked file is in.
QProcessEnvironment CliEnvironment(const QString& temp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TOBRANE_LO_READABLE"));
    env.insert(QStringLiteral("TMP"), temp);
    env.insert(QStringLiteral("TMPDIR"), temp);
    return env;
}

// tobrane-cli with `args`, which must end well.
void RunCli(const QProcessEnvironment& env, const QStringList& args) {
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QStringLiteral(TOBRANE_CLI), args);
    ASSERT_TRUE(run.waitForFinished(240000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
}

TEST(LinkedFilesLo, SplitAndMergeNeverOpenTheLinkedFile) {
    TempTree tree;
    const QString picture = tree.write(QStringLiteral("elsewhere/picture.png"), test::TinyPng());
    const QString url = QUrl::fromLocalFile(picture).toString();
    const QString first =
        tree.write(QStringLiteral("in/first.docx"), test::LinkedPicturesDocx({url}, 3));
    const QString second =
        tree.write(QStringLiteral("in/second.docx"), test::LinkedPicturesDocx({url}, 2));
    const QString out = tree.mkdir(QStringLiteral("out"));
    test::FileOpenWatch watch(picture);
    ASSERT_TRUE(watch.watching());

    const QString temp = tree.mkdir(QStringLiteral("tmp"));
    const QProcessEnvironment env = CliEnvironment(temp);
    const struct {
        QStringList args;
        QString linkedResult;  // a .docx that must keep the link
    } cases[] = {
        {{QStringLiteral("split"), QStringLiteral("--every"), QStringLiteral("1"),
          QStringLiteral("--name"), QStringLiteral("number"), QStringLiteral("--out"), out, first},
         out + QStringLiteral("/first1.docx")},
        {{QStringLiteral("merge"), QStringLiteral("--out"), out + QStringLiteral("/merged.docx"),
          first, second},
         out + QStringLiteral("/merged.docx")},
        {{QStringLiteral("merge"), QStringLiteral("--no-new-page"), QStringLiteral("--out"),
          out + QStringLiteral("/merged.doc"), first, second},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        ASSERT_NO_FATAL_FAILURE(RunCli(env, c.args));
        EXPECT_EQ(watch.opens(), 0) << "the server opened the linked file";
        if (!c.linkedResult.isEmpty()) {
            const QByteArray links =
                test::ZipEntry(c.linkedResult, QStringLiteral("word/_rels/document.xml.rels"));
            EXPECT_TRUE(links.contains("picture.png")) << links.toStdString();
        }
    }
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/merged.doc")));
}

// The folders a run writes to and the sources' own folders are no more readable to the server
// than any other: a picture may link to a file in the output folder or beside a source.
TEST(LinkedFilesLo, NoFileBesideTheSourcesOrTheResultsIsOpened) {
    TempTree tree;
    const QString out = tree.mkdir(QStringLiteral("out"));
    const QString inOut = tree.write(QStringLiteral("out/in-out.png"), test::TinyPng());
    const QString besideSource = tree.write(QStringLiteral("in/beside.png"), test::TinyPng());
    const QStringList urls = {QUrl::fromLocalFile(inOut).toString(),
                              QUrl::fromLocalFile(besideSource).toString()};
    const QString first =
        tree.write(QStringLiteral("in/first.docx"), test::LinkedPicturesDocx(urls, 3));
    const QString second =
        tree.write(QStringLiteral("in/second.docx"), test::LinkedPicturesDocx(urls, 2));
    test::FileOpenWatch watchOut(inOut);
    test::FileOpenWatch watchBeside(besideSource);
    ASSERT_TRUE(watchOut.watching() && watchBeside.watching());

    const QString temp = tree.mkdir(QStringLiteral("tmp"));
    const QProcessEnvironment env = CliEnvironment(temp);
    const struct {
        QStringList args;
        QStringList made;  // in out/ or in/, as the run names them
    } cases[] = {
        {{"split", "--every", "1", "--jobs", "1", "--name", "number", "--out", out, first, second},
         {out + "/first1.docx", out + "/second1.docx"}},
        {{"split", "--every", "1", "--jobs", "2", "--name", "number", "--out", out, first, second},
         {out + "/first1(2).docx", out + "/second1(2).docx"}},
        // Beside the source: its folder is the output folder.
        {{"split", "--every", "1", "--jobs", "1", "--name", "number", first},
         {tree.file("in/first1.docx")}},
        {{"merge", "--out", out + "/merged.docx", first, second}, {out + "/merged.docx"}},
        {{"merge", "--no-new-page", "--out", out + "/merged.doc", first, second},
         {out + "/merged.doc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        ASSERT_NO_FATAL_FAILURE(RunCli(env, c.args));
        EXPECT_EQ(watchOut.opens(), 0) << "the server opened the file in the output folder";
        EXPECT_EQ(watchBeside.opens(), 0) << "the server opened the file beside the source";
        for (const QString& made : c.made) {
            EXPECT_TRUE(QFile::exists(made)) << made.toStdString();
        }
        EXPECT_EQ(test::ListTree(temp), QStringList());
    }
}

}  // namespace
}  // namespace tobrane
