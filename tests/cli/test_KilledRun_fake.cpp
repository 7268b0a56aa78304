// A split or merge process killed as the server stores a part or the target, before the run
// could move it into place: nothing is left beside the user's documents (the server stores in
// the run's folder), and the next run removes that folder, and only what was the killed run's.

#include "fake/DocLayout.h"
#include "support/TempTree.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tobrane {
namespace {

using test::ListTree;
using test::TempTree;

TEST(KilledRun, TheNextRunRemovesTheNameItReserved) {
    TempTree tree;
    tree.mkdir("in");
    const QString source = tree.file("in/report.docx");
    fake::WriteDocument(source, {.pages = {"One\r\f", "Two\r"}});
    const QString other = tree.file("in/other.docx");
    fake::WriteDocument(other, {.pages = {"Three\r"}});
    const QString out = tree.mkdir("out");
    tree.write("out/.~tobrane-Other000.docx", "another run's");
    const QString tmp = tree.mkdir("tmp");

    auto run = [&](const QStringList& args, bool killed) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMP", tmp);
        if (killed) {
            env.insert("TOBRANE_FAKE_KILL_AT_STORE", "1");
        }
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(TOBRANE_FAKE_CLI), args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return process.exitStatus() == QProcess::CrashExit ? -1 : process.exitCode();
    };
    const struct {
        const char* what;
        QStringList killedArgs;
        QStringList nextArgs;
        QStringList left;  // in out/ after the next run, beside the other run's file
    } cases[] = {
        {"split",
         {"split", "--every", "1", "--out", out, source},
         {"split", "--every", "1", "--out", out, other},
         {"other1.docx"}},
        {"merge",
         {"merge", "--out", out + "/merged.docx", source, other},
         {"merge", "--out", out + "/merged2.docx", other},
         {"merged2.docx", "other1.docx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run(c.killedArgs, true), -1) << "not killed";
        EXPECT_EQ(ListTree(out).filter(QRegularExpression(R"(^\.~tobrane-(?!Other000))")).size(), 0)
            << ListTree(out).join(' ').toStdString();
        EXPECT_NE(ListTree(tmp), QStringList());
        EXPECT_EQ(run(c.nextArgs, false), 0);
        QStringList expected = c.left;
        expected << ".~tobrane-Other000.docx";
        expected.sort();
        EXPECT_EQ(ListTree(out), expected);
    }
    EXPECT_EQ(ListTree(tmp), QStringList());
}

}  // namespace
}  // namespace tobrane
