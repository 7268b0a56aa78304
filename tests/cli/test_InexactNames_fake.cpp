// Command lines that name a source, an output folder or a target by bytes that are no UTF-8:
// refused, and no other file or folder (the one the decoded text would name) is touched.

#include "fake/DocLayout.h"
#include "support/RawNames.h"
#include "support/TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace tobrane {
namespace {

using test::ListTree;
using test::TempTree;

struct Outcome {
    int exitCode = -1;
    QString errors;
};

// Runs the fake tobrane-cli with arguments of raw bytes, through a script (a QProcess takes
// its arguments as text).
Outcome RunRaw(const TempTree& tree, const QList<QByteArray>& args) {
    QByteArray script = "exec '" + QByteArray(TOBRANE_FAKE_CLI) + "'";
    for (const QByteArray& arg : args) {
        script += " '" + arg + "'";
    }
    const QString path = tree.file("run.sh");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script + '\n');
    file.close();
    QProcess run;
    run.start(QStringLiteral("/bin/sh"), {path});
    EXPECT_TRUE(run.waitForFinished(30000));
    QFile::remove(path);
    return {run.exitCode(), QString::fromUtf8(run.readAllStandardError())};
}

TEST(InexactNames, ArgumentsThatAreNoUtf8AreRefusedAndNothingIsTouched) {
    TempTree tree;
    const QByteArray root = QFile::encodeName(tree.path());
    const test::RawEntriesCleanup cleanup(root);
    const QString good = tree.file("good.docx");
    fake::WriteDocument(good, {.pages = {"A\r"}});
    // The files the decoded texts would name, already there.
    const QString decodedSource = test::MakeRawEntry(root, "s\xff.docx");
    fake::WriteDocument(tree.file("t\xef\xbf\xbd.docx"), {.pages = {"theirs\r"}});
    fake::WriteDocument(decodedSource, {.pages = {"x\r"}});  // the file the decoded text names
    ASSERT_TRUE(QFileInfo::exists(tree.file("t\xef\xbf\xbd.docx")));
    const QStringList before = ListTree(tree.path());

    const struct {
        const char* what;
        QList<QByteArray> args;
        QByteArray shown;  // how the message shows the argument
    } cases[] = {
        {"source", {"split", "--every", "1", root + "/s\xff.docx"}, "/s\\xFF.docx"},
        {"output folder",
         {"split", "--every", "1", "--out", root + "/out\xfe", "--create-out",
          QFile::encodeName(good)},
         "/out\\xFE"},
        {"target",
         {"merge", "--overwrite", "--out", root + "/t\xfd.docx", QFile::encodeName(good),
          QFile::encodeName(good)},
         "/t\\xFD.docx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunRaw(tree, c.args);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.errors.startsWith(
            QStringLiteral("tobrane-cli: 路径含有不是 UTF-8 编码的字符，无法处理：")))
            << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.errors.contains(QString::fromUtf8(c.shown)))
            << outcome.errors.toStdString();
        EXPECT_EQ(ListTree(tree.path()), before);
    }
    EXPECT_EQ(fake::ReadDocument(tree.file("t\xef\xbf\xbd.docx")).Text(), "theirs\r");
}

}  // namespace
}  // namespace tobrane
