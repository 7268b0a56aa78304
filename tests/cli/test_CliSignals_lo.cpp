// SIGINT, SIGTERM and SIGHUP sent to a real tobrane-cli process in the middle of a split: it
// stops after the call in progress, names the parts not made, leaves nothing in its TMP (no
// profile, socket or run folder) and no soffice, and exits with 128 + the signal.

#include "support/DocumentOracle.h"
#include "support/TempTree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace tobrane::cli {
namespace {

using tobrane::test::ListTree;
using tobrane::test::TempTree;

constexpr int kPages = 40;

// Finished parts only: while a part is stored the server may keep files of its own beside it.
int PartsIn(const QString& folder) {
    return static_cast<int>(QDir(folder).entryList({QStringLiteral("*.docx")}, QDir::Files).size());
}

// Processes whose command line names folder (a soffice started with a profile in it).
QStringList ProcessesUsing(const QString& folder) {
    QStringList found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        entry.toInt(&number);
        if (!number) {
            continue;
        }
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(folder.toUtf8())) {
            found << entry;
        }
    }
    return found;
}

class CliSignals : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        test::DocLayout layout;
        layout.name = QStringLiteral("long.docx");
        for (int p = 1; p <= kPages; ++p) {
            layout.pages << QStringList{QStringLiteral("Page %1 of a long document").arg(p)};
        }
        const QStringList made = test::Oracle().Make(docs().path(), {layout});
        source() = made.value(0);
    }
    static TempTree& docs() {
        static TempTree tree;
        return tree;
    }
    static QString& source() {
        static QString path;
        return path;
    }
};

TEST_P(CliSignals, StopAfterTheCallInProgressCleanUpAndExitWith128PlusTheSignal) {
    const int signal = GetParam();
    ASSERT_TRUE(QFile::exists(source())) << "the document could not be made";
    TempTree out;
    TempTree tmp;
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMP", tmp.path());
    env.insert("TMPDIR", tmp.path());
    cli.setProcessEnvironment(env);
    cli.start(TOBRANE_CLI_PATH, {"split", "--every", "1", "--out", out.path(), source()});
    ASSERT_TRUE(cli.waitForStarted());

    // The signal comes once the first part is there.
    QElapsedTimer waited;
    waited.start();
    while (PartsIn(out.path()) == 0 && cli.state() == QProcess::Running &&
           waited.elapsed() < 60000) {
        QThread::msleep(10);
    }
    ASSERT_EQ(cli.state(), QProcess::Running) << cli.readAllStandardError().toStdString();
    ASSERT_GT(PartsIn(out.path()), 0);
    kill(static_cast<pid_t>(cli.processId()), signal);
    ASSERT_TRUE(cli.waitForFinished(60000));

    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 128 + signal) << err.toStdString();
    EXPECT_TRUE(err.contains("拆分已停止！")) << err.toStdString();
    EXPECT_TRUE(err.contains(QString("份未生成（已停止）"))) << err.toStdString();
    const int made = PartsIn(out.path());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), made)
        << "something besides the parts was left in the folder";
    EXPECT_GE(made, 1);
    EXPECT_LT(made, kPages);
    EXPECT_EQ(ListTree(tmp.path()), QStringList());
    EXPECT_EQ(ProcessesUsing(tmp.path()), QStringList()) << "a soffice was left running";
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignals, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT    ? "SIGINT"
                                                : info.param == SIGTERM ? "SIGTERM"
                                                                        : "SIGHUP");
                         });

}  // namespace
}  // namespace tobrane::cli
