// The program's own path over the in-memory backend: start-up's server check, and a split and
// a merge started from the real windows with their controls filled in as a user would.

#include "AppHarness.h"

#include "app/MdlMain.h"
#include "app/frmSplit.h"
#include "app/frmUnite.h"
#include "fake/DocLayout.h"
#include "fake/FakeFactory.h"
#include "support/PrivateTemp.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tobrane::app {
namespace {

using fake::DocLayout;

class ProgramOverFake : public ::testing::Test {
protected:
    QString Doc(const QString& name, const DocLayout& layout) {
        const QString path = tree.file(name);
        fake::WriteDocument(path, layout);
        return path;
    }
    void ExpectCleanEnd() {
        EXPECT_EQ(factory.ServersRunning(), 0);
        EXPECT_EQ(factory.OpenDocuments(), 0);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(
            QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    test::TempTree tree;
    test::PrivateTemp temp;
    test::MessageBoxDouble messages;
    test::FileDialogsDouble dialogs;
    test::FolderBrowserDouble folders;
    test::UrlOpenerDouble urls;
    test::RecordingStore settings;
    fake::FakeFactory factory;
    AppServices services{messages, dialogs, folders, urls, settings, factory};
    int quits = 0;
    MainWindows windows{services, [this] { ++quits; }};
};

// Start-up finds out whether the server is WPS and the windows' runs follow it: a WPS
// server is never told to quit.
TEST_F(ProgramOverFake, StartUpAsksTheServerOnceAndEndsIt) {
    const QString source = Doc("a.docx", {.pages = {"Alpha\r\f", "Beta\r"}});
    const struct {
        const char* path;
        const char* startupPath;
        automation::ServerKind kind;
        int quitsAfterSplit;
    } cases[] = {
        {"/opt/fakeword", "/opt/fakeword/startup", automation::ServerKind::Word, 2},
        {"C:\\Program Files\\Kingsoft\\WPS Office", "", automation::ServerKind::Wps, 1},
    };
    for (const auto& c : cases) {
        fake::FakeFactory server;
        server.Config().path = c.path;
        server.Config().startupPath = c.startupPath;
        AppServices s{messages, dialogs, folders, urls, settings, server};
        MainWindows w(s, {});
        ASSERT_TRUE(MdlMain::Main(w));
        EXPECT_EQ(w.Server(), c.kind) << c.path;
        EXPECT_EQ(server.Created(), 1);
        EXPECT_EQ(server.ServersRunning(), 0);

        frmSplit& split = *w.Split();
        dialogs.openAnswers = {{source}};
        split.CmdFile[0]->click();
        split.txtPages->setText("1");
        split.CmdOp->click();
        EXPECT_EQ(messages.texts().last(), "文档分拆完成！") << c.path;
        EXPECT_EQ(server.Quit(), c.quitsAfterSplit) << c.path;
        for (const QString& part : {tree.file("a1.docx"), tree.file("a2.docx")}) {
            EXPECT_TRUE(QFile::remove(part)) << part;
        }
    }
    fake::FakeFactory none;
    none.FailCreation();
    AppServices s{messages, dialogs, folders, urls, settings, none};
    MainWindows w(s, {});
    EXPECT_FALSE(MdlMain::Main(w));
    EXPECT_EQ(messages.texts().last(), MdlMain::kNoServerMessage);
}

TEST_F(ProgramOverFake, SplitFromTheWindow) {
    const QString source = Doc("a.docx", {.pages = {"Alpha\r\f", "Beta\r\f", "Gamma\r"}});
    windows.ShowSplit();
    frmSplit& s = *windows.Split();
    dialogs.openAnswers = {{source}};
    s.CmdFile[0]->click();
    ASSERT_EQ(s.LstFiles->count(), 1);
    QTest::keyClicks(s.txtPages, "1");
    s.CmdOp->click();

    EXPECT_EQ(messages.texts(), QStringList{"文档分拆完成！"});
    const QStringList parts = {"a1.docx", "a2.docx", "a3.docx"};
    const QStringList texts = {"Alpha", "Beta", "Gamma"};
    for (int i = 0; i < parts.size(); ++i) {
        ASSERT_TRUE(QFileInfo::exists(tree.file(parts[i]))) << parts[i];
        // The words of its page only; the paragraph marks are the split run's business.
        QString text = fake::ReadDocument(tree.file(parts[i])).Text();
        text.remove('\r').remove('\f');
        EXPECT_EQ(text, texts[i]) << parts[i];
    }
    EXPECT_TRUE(s.CmdOp->isEnabled());
    EXPECT_FALSE(windows.Busy());
    ExpectCleanEnd();
}

TEST_F(ProgramOverFake, MergeFromTheWindow) {
    const QString one = Doc("one.docx", {.pages = {"One\r"}});
    const QString two = Doc("two.docx", {.pages = {"Two\r"}});
    windows.ShowUnite();
    frmUnite& u = *windows.Unite();
    dialogs.openAnswers = {{one, two}};
    u.CmdFile[0]->click();
    ASSERT_EQ(u.LstFiles->count(), 2);
    u.ChkPageBreakNextPage->setChecked(false);
    dialogs.saveAnswers = {tree.file("merged.docx")};
    u.CmdUnitedFile->click();
    EXPECT_EQ(dialogs.saveAsked.last().title, "新增");
    u.CmdOp->click();

    EXPECT_EQ(messages.texts(), QStringList{"文档合并完成！"});
    ASSERT_TRUE(QFileInfo::exists(tree.file("merged.docx")));
    const QString merged = fake::ReadDocument(tree.file("merged.docx")).Text();
    EXPECT_TRUE(merged.startsWith("One")) << merged;
    EXPECT_TRUE(merged.contains("Two")) << merged;
    EXPECT_FALSE(merged.contains('\f')) << "no new page asked for";
    EXPECT_TRUE(u.CmdOp->isEnabled());
    EXPECT_TRUE(u.ChkPageBreakNextPage->isEnabled());
    ExpectCleanEnd();
}

}  // namespace
}  // namespace tobrane::app
