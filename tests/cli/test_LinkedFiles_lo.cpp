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

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The temporary folder is one the picture is not in.
    const QString temp = tree.mkdir(QStringLiteral("tmp"));
    env.insert(QStringLiteral("TMP"), temp);
    env.insert(QStringLiteral("TMPDIR"), temp);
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
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QStringLiteral(TOBRANE_CLI), c.args);
        ASSERT_TRUE(run.waitForFinished(240000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_EQ(watch.opens(), 0) << "the server opened the linked file";
        if (!c.linkedResult.isEmpty()) {
            const QByteArray links =
                test::ZipEntry(c.linkedResult, QStringLiteral("word/_rels/document.xml.rels"));
            EXPECT_TRUE(links.contains("picture.png")) << links.toStdString();
        }
    }
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/merged.doc")));
}

}  // namespace
}  // namespace tobrane
