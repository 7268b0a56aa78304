// The checks before a merge run starts: they end the run before any server is asked for.

#include "MergeWindowDouble.h"
#include "merge/RunMerge.h"
#include "support/TempTree.h"

#include <QFile>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace tobrane;
using namespace tobrane::merge::test;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// The expected texts are spelled out here instead of being shared with the code under test, so a
// changed wording in the run fails these tests.
const QString kNoFiles = QStringLiteral("请添加需要合并到同一个文档的多个文件！");
const QString kBadTarget = QStringLiteral("请输入正确的要合成的目标文档名！");
const QString kOverwrite = QStringLiteral("输出的文件已经存在，是否覆盖？");

// No server can be created; counts the attempts.
class NoServer : public automation::ApplicationFactory {
public:
    // The count goes up before the null is returned, so a test can tell a run refused by its
    // checks (0) from one that got as far as asking for a server and failed (1).
    std::unique_ptr<automation::Application> Create() override {
        ++asked;
        return nullptr;
    }
    int asked = 0;
};

TEST(RunMergeChecks, EmptyListIsRefused) {
    MergeWindowDouble window;
    // The target name is valid, which leaves the empty list as the one reason to refuse.
    window.unitedFile = QStringLiteral("/tmp/out.docx");
    NoServer factory;
    const RunResult result = merge::RunMerge(window, factory, automation::ServerKind::Word);
    EXPECT_FALSE(result.started);
    ASSERT_EQ(window.messages.shown.size(), 1);
    EXPECT_EQ(window.messages.shown[0].text, kNoFiles);
    EXPECT_EQ(window.messages.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(factory.asked, 0);
    // A refused run must not have locked the window, so no change of the running state is recorded
    // at all.
    EXPECT_TRUE(window.runningChanges.isEmpty());
    EXPECT_EQ(window.chooserOpened, 0);
}

TEST(RunMergeChecks, BadTargetNameShowsTheMessageThenTheChooser) {
    // A null name, one that is blank once trimmed, one that ends in a folder separator and so has
    // no file name, and a "?" in the file name or in a folder name.
    const QString cases[] = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("/tmp/merged/"),
        QStringLiteral("/tmp/merged?.docx"),
        QStringLiteral("/tmp/d?r/merged.docx"),
    };
    for (const QString& target : cases) {
        SCOPED_TRACE(target.toStdString());
        MergeWindowDouble window;
        window.files = {QStringLiteral("/tmp/a.docx"), QStringLiteral("/tmp/b.docx")};
        window.unitedFile = target;
        window.chosenFile = QStringLiteral("/tmp/chosen.docx");
        NoServer factory;
        const RunResult result = merge::RunMerge(window, factory, automation::ServerKind::Word);
        EXPECT_FALSE(result.started);
        EXPECT_EQ(window.messages.texts(), QStringList{kBadTarget});
        EXPECT_EQ(window.messages.shown.value(0).icon, MsgIcon::Information);
        EXPECT_EQ(window.chooserOpened, 1);
        // The run does not go on with the chosen name: the user starts it again.
        EXPECT_EQ(factory.asked, 0);
        EXPECT_EQ(window.unitedFile, QStringLiteral("/tmp/chosen.docx"));
    }
}

TEST(RunMergeChecks, ExistingTargetIsOverwrittenOnlyAfterYes) {
    test::TempTree tree;
    const QByteArray before("the user's own file");
    const struct {
        const char* label;
        QString target;  // relative to the tree
        bool asks;
    } cases[] = {
        {"normal file", QStringLiteral("merged.docx"), true},
        {"hidden file: overwriting it unasked would lose it", QStringLiteral(".merged.docx"), true},
        {"surrounding spaces are trimmed for the test", QStringLiteral("merged.docx"), true},
        {"a folder of that name is no file", QStringLiteral("folder.docx"), false},
    };
    tree.write(QStringLiteral("merged.docx"), before);
    tree.write(QStringLiteral(".merged.docx"), before);
    tree.mkdir(QStringLiteral("folder.docx"));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The refusal comes first, then the consent. Both need the target to be there still, and
        // it is: with no server even an accepted overwrite stores nothing, which also lets the
        // third case reuse merged.docx.
        for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
            MergeWindowDouble window;
            window.files = {tree.file(QStringLiteral("a.docx"))};
            window.unitedFile = tree.file(c.target);
            // The label selects the padding, so it has to go on starting with "surrounding"; with
            // another label the case would just repeat the first one.
            if (QString::fromLatin1(c.label).startsWith(QLatin1String("surrounding"))) {
                window.unitedFile = QStringLiteral("  ") + window.unitedFile + QStringLiteral(" ");
            }
            window.messages.answers = {answer};
            NoServer factory;
            const RunResult result = merge::RunMerge(window, factory, automation::ServerKind::Word);

            // The folder must not bring up the overwrite question, although another message may
            // appear. The run starts even though No is queued, and one pass is enough because the
            // answer plays no part.
            if (!c.asks) {
                EXPECT_TRUE(window.messages.texts().isEmpty() ||
                            window.messages.texts()[0] != kOverwrite);
                EXPECT_TRUE(result.started);
                break;
            }
            ASSERT_FALSE(window.messages.shown.isEmpty());
            const auto& question = window.messages.shown[0];
            EXPECT_EQ(question.text, kOverwrite);
            EXPECT_EQ(question.icon, MsgIcon::Question);
            EXPECT_EQ(question.buttons, MsgButtons::YesNo);
            EXPECT_EQ(question.defaultButton, MsgAnswer::No);
            EXPECT_EQ(result.started, answer == MsgAnswer::Yes);
            EXPECT_EQ(factory.asked, answer == MsgAnswer::Yes ? 1 : 0);
            if (answer == MsgAnswer::No) {
                EXPECT_EQ(window.messages.shown.size(), 1);
                EXPECT_TRUE(window.runningChanges.isEmpty());
            }
        }
    }
    // Yes was answered for this file in two cases, yet it keeps its bytes, since no server was
    // there to store a new document.
    QFile kept(tree.file(QStringLiteral("merged.docx")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
}

// A target that is one of the sources would be overwritten by the first source before it is
// read: the run refuses it before asking about overwriting, however the path is written.
TEST(RunMergeChecks, TargetThatIsASourceIsRefused) {
    test::TempTree tree;
    const QByteArray before("a source");
    tree.write(QStringLiteral("a.docx"), before);
    tree.write(QStringLiteral("b.docx"), before);
    tree.write(QStringLiteral("other.docx"), before);
    tree.mkdir(QStringLiteral("sub"));
    ASSERT_TRUE(
        QFile::link(tree.file(QStringLiteral("b.docx")), tree.file(QStringLiteral("link.docx"))));
    // A hard link is a second name for the same file, with no link to follow: resolving hard.docx
    // gives hard.docx, not b.docx. Comparing resolved paths alone would therefore miss this case.
    ASSERT_EQ(::link(QFile::encodeName(tree.file(QStringLiteral("b.docx"))).constData(),
                     QFile::encodeName(tree.file(QStringLiteral("hard.docx"))).constData()),
              0);
    const struct {
        const char* label;
        QString entry;  // the second entry of the list
        QString target;
        bool refused;
    } cases[] = {
        {"the same path", tree.file("b.docx"), tree.file("b.docx"), true},
        {"through \"..\"", tree.file("b.docx"), tree.file("sub/../b.docx"), true},
        {"through a link", tree.file("b.docx"), tree.file("link.docx"), true},
        {"a hard link of it", tree.file("b.docx"), tree.file("hard.docx"), true},
        {"a \"?\" entry that names it", tree.file("b.doc?"), tree.file("b.docx"), true},
        {"with spaces around", tree.file("b.docx"), "  " + tree.file("b.docx") + " ", true},
        {"another existing file is only a question", tree.file("b.docx"), tree.file("other.docx"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        MergeWindowDouble window;
        // The clash is in the second entry, so a check of the first source alone would miss it.
        window.files = {tree.file(QStringLiteral("a.docx")), c.entry};
        window.unitedFile = c.target;
        // No is queued for the last case, the one that asks. In the refused cases the single
        // message expected below shows that the question was not asked as well.
        window.messages.answers = {MsgAnswer::No};
        NoServer factory;
        const RunResult result = merge::RunMerge(window, factory, automation::ServerKind::Word);
        EXPECT_FALSE(result.started);
        EXPECT_EQ(factory.asked, 0);
        ASSERT_EQ(window.messages.shown.size(), 1);
        // The message quotes the entry as the list holds it: for the "?" case it ends in b.doc?,
        // not in the b.docx it was resolved to.
        if (c.refused) {
            EXPECT_EQ(window.messages.shown[0].text,
                      QStringLiteral("目标文档不能是要合并的文件之一：") + c.entry);
            EXPECT_EQ(window.messages.shown[0].icon, MsgIcon::Exclamation);
        } else {
            EXPECT_EQ(window.messages.shown[0].text, kOverwrite);
        }
    }
    for (const char* name : {"a.docx", "b.docx"}) {
        QFile kept(tree.file(QString::fromLatin1(name)));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), before);
    }
}

TEST(RunMergeChecks, NoServerIsReportedAndNothingStaysLocked) {
    MergeWindowDouble window;
    // The test creates neither source, yet the one failure is about the server: the run asks for a
    // server before it reports on any source.
    window.files = {QStringLiteral("/tmp/a.docx"), QStringLiteral("/tmp/b.docx")};
    window.unitedFile = QStringLiteral("/tmp/never-written.docx");
    NoServer factory;
    const RunResult result = merge::RunMerge(window, factory, automation::ServerKind::Word);
    // The checks passed, so this counts as a started run with one failure, unlike the refusals
    // above, where started stays false.
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.failures.size(), 1);
    ASSERT_EQ(window.messages.shown.size(), 1);
    EXPECT_EQ(window.messages.shown[0].text, QStringLiteral("合并失败：无法启动文字处理程序"));
    EXPECT_EQ(window.messages.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_FALSE(QFile::exists(window.unitedFile));
    // Two outcomes are accepted: the window was never locked, or it was locked and given back.
    EXPECT_TRUE(window.runningChanges.isEmpty() || window.restored());
}

}  // namespace
