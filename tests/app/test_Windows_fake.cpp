// The program's own path over the in-memory backend: start-up's server check, and a split and
// a merge started from the real windows with their controls filled in as a user would.

#include "AppHarness.h"

#include "app/MdlMain.h"
#include "app/frmAbout.h"
#include "app/frmSplit.h"
#include "app/frmUnite.h"
#include "automation/ServerPool.h"
#include "fake/DocLayout.h"
#include "fake/FakeFactory.h"
#include "filelist/FrmPath.h"
#include "support/PrivateTemp.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tobrane::app {
namespace {

using fake::DocLayout;

// Runs the real windows against a fake server, with doubles for messages, dialogs, links and
// settings. Tests that need another factory, other dialogs or windows of their own build a second
// AppServices from these members and leave the rest shared.
class ProgramOverFake : public ::testing::Test {
protected:
    QString Doc(const QString& name, const DocLayout& layout) {
        const QString path = tree.file(name);
        fake::WriteDocument(path, layout);
        return path;
    }
    // What a finished or stopped run must leave behind: no server, no open document, no wait
    // cursor and an empty temporary directory. Hidden entries are listed too, so a leftover lock
    // or dot file also fails the check.
    void ExpectCleanEnd() {
        EXPECT_EQ(factory.ServersRunning(), 0);
        EXPECT_EQ(factory.OpenDocuments(), 0);
        // A null override cursor means that each cursor set during the run was also restored.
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
    // Refers to the members above rather than copying them, so it must be declared after them, and
    // windows after it. Destruction then runs the other way round and the windows go first.
    AppServices services{messages, dialogs, folders, urls, settings, factory};
    int quits = 0;
    // The callback only counts requests to end the program; the test process goes on.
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
        // Counts start-up's own check as well. With Word, that quit and the split's make 2; with
        // WPS the split adds none, so it stays at 1.
        int quitsAfterSplit;
    } cases[] = {
        {"/opt/fakeword", "/opt/fakeword/startup", automation::ServerKind::Word, 2},
        {"C:\\Program Files\\Kingsoft\\WPS Office", "", automation::ServerKind::Wps, 1},
    };
    for (const auto& c : cases) {
        // A new factory for each case, so Created and Quit start from zero.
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
        // One answer holding one file. It has to be in place before the click, because the double
        // answers during it.
        dialogs.openAnswers = {{source}};
        split.CmdFile[0]->click();
        split.txtPages->setText("1");
        split.CmdOp->click();
        EXPECT_EQ(messages.texts().last(), "文档分拆完成！") << c.path;
        EXPECT_EQ(server.Quit(), c.quitsAfterSplit) << c.path;
        // remove returns false for a missing file, so this proves that both parts were made and
        // also clears them away for the next case.
        for (const QString& part : {tree.file("a1.docx"), tree.file("a2.docx")}) {
            EXPECT_TRUE(QFile::remove(part)) << part;
        }
    }
    fake::FakeFactory none;
    // With no server to be had, Main reports it and returns false.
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
    // Sends real key presses, so the text goes through the box's own key handling, unlike setText
    // in the other tests. "1" means one page to a part, so three pages give a1 to a3.
    QTest::keyClicks(s.txtPages, "1");
    // The click returns once the run is over, so the results can be checked straight away.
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

// The stored Servers value says how many servers a split from the window may start: one for
// each document here (their parts are too few to share); a value that is no count in range
// gives the default.
TEST_F(ProgramOverFake, TheServersSettingSetsHowManyServersASplitStarts) {
    const DocLayout twoPages{.pages = {"Alpha\r\f", "Beta\r"}};
    const QStringList sources = {Doc("a.docx", twoPages), Doc("b.docx", twoPages),
                                 Doc("c.docx", twoPages)};
    // Three documents can use at most three servers, so a larger default is cut to 3.
    const int byDefault = std::min(automation::DefaultServerCount(), 3);
    // "16" is still in range and is limited by the three documents, while "17" and "0" are out of
    // range and "two" is no number, so those three fall back to the default.
    const struct {
        const char* stored;
        int servers;
    } cases[] = {{"1", 1},         {"2", 2},          {"16", 3},
                 {"0", byDefault}, {"17", byDefault}, {"two", byDefault}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.Set("Servers", c.stored);
        fake::FakeFactory server;
        AppServices s{messages, dialogs, folders, urls, settings, server};
        MainWindows w(s, {});
        w.ShowSplit();
        frmSplit& split = *w.Split();
        for (const QString& source : sources) {
            // Fills the list directly, without going through the file dialog.
            split.LstFiles->addItem(source);
        }
        split.txtPages->setText("1");
        split.CmdOp->click();
        EXPECT_EQ(messages.texts().last(), "文档分拆完成！");
        EXPECT_EQ(server.Created(), c.servers);
        EXPECT_EQ(server.ServersRunning(), 0);
        // Three sources and two parts from each make 3 + 6 = 9 files.
        EXPECT_EQ(test::ListTree(tree.path()).size(), 9u);
        // Leaves just the sources behind, so the count of 9 holds for the next case too.
        for (const char* part : {"a1", "a2", "b1", "b2", "c1", "c2"}) {
            EXPECT_TRUE(QFile::remove(tree.file(QString(part) + ".docx"))) << part;
        }
    }
}

TEST_F(ProgramOverFake, MergeFromTheWindow) {
    const QString one = Doc("one.docx", {.pages = {"One\r"}});
    const QString two = Doc("two.docx", {.pages = {"Two\r"}});
    windows.ShowUnite();
    frmUnite& u = *windows.Unite();
    dialogs.openAnswers = {{one, two}};
    u.CmdFile[0]->click();
    ASSERT_EQ(u.LstFiles->count(), 2);
    // Without this option the second document follows on the same page, which the check for "\f"
    // below relies on.
    u.ChkPageBreakNextPage->setChecked(false);
    dialogs.saveAnswers = {tree.file("merged.docx")};
    u.CmdUnitedFile->click();
    EXPECT_EQ(dialogs.saveAsked.last().title, "新增");
    u.CmdOp->click();

    EXPECT_EQ(messages.texts(), QStringList{"文档合并完成！"});
    ASSERT_TRUE(QFileInfo::exists(tree.file("merged.docx")));
    const QString merged = fake::ReadDocument(tree.file("merged.docx")).Text();
    // The start of the text also pins the order: the first file in the list comes first in the
    // result.
    EXPECT_TRUE(merged.startsWith("One")) << merged;
    EXPECT_TRUE(merged.contains("Two")) << merged;
    EXPECT_FALSE(merged.contains('\f')) << "no new page asked for";
    EXPECT_TRUE(u.CmdOp->isEnabled());
    EXPECT_TRUE(u.ChkPageBreakNextPage->isEnabled());
    ExpectCleanEnd();
}

// The close box during a run: the run is held at its look at the window while the question
// is open; No goes on, Yes stops there and closes the window once the run has ended.
TEST_F(ProgramOverFake, ClosingDuringARunAsksWhetherToStop) {
    const DocLayout threePages{.pages = {"Alpha\r\f", "Beta\r\f", "Gamma\r"}};
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        // A directory for each pass, so the listings below see this pass's files alone.
        test::TempTree docs;
        const QString a = docs.file("a.docx");
        const QString b = docs.file("b.docx");
        fake::WriteDocument(a, threePages);
        fake::WriteDocument(b, threePages);
        // Messages, settings and the quit count belong to the fixture and are shared by both
        // passes, so they are cleared by hand.
        messages.shown.clear();
        settings.writes.clear();
        quits = 0;
        // Windows of its own for each pass, since the Yes pass closes its window for good.
        MainWindows w{services, [this] { ++quits; }};
        w.ShowSplit();
        frmSplit& s = *w.Split();
        s.LstFiles->addItem(a);
        s.LstFiles->addItem(b);
        s.txtPages->setText("1");

        messages.answers = {yes ? platform::MsgAnswer::Yes : platform::MsgAnswer::No};
        // Queued before the click, because the click does not return until the run has ended. The
        // timer fires when the run lets events through, so the close arrives in the middle of it.
        QTimer::singleShot(0, &s, [&s] { s.close(); });  // at the run's first look
        s.CmdOp->click();

        ASSERT_EQ(messages.texts().size(), 2);
        EXPECT_EQ(messages.texts()[0], "正在拆分，是否停止？");
        if (yes) {
            // The stop comes before any part is made, so both documents are reported as not split
            // and the directory holds the two sources alone.
            EXPECT_EQ(messages.texts()[1], "拆分已停止！\r\n以下文档或部分未能完成拆分：\r\n" + a +
                                               "：已停止，未拆分\r\n" + b + "：已停止，未拆分");
            EXPECT_EQ(test::ListTree(docs.path()), (QStringList{"a.docx", "b.docx"}));
            EXPECT_FALSE(s.isVisible());
            EXPECT_FALSE(s.Loaded());
            EXPECT_EQ(quits, 1);
            // Closing the split window stores "0", the value that opens this same window at the
            // next start.
            EXPECT_EQ(settings.Get("StartForm"), "0");
        } else {
            EXPECT_EQ(messages.texts()[1], "文档分拆完成！");
            // Two sources and three parts from each make 2 + 6 = 8 files.
            EXPECT_EQ(test::ListTree(docs.path()).size(), 8);
            EXPECT_TRUE(s.isVisible());
            EXPECT_EQ(quits, 0);
            // Answering No leaves the window open, so nothing that closing would store has been
            // written.
            EXPECT_TRUE(settings.writes.isEmpty());
        }
        EXPECT_FALSE(w.Busy());
        ExpectCleanEnd();
    }
}

TEST_F(ProgramOverFake, TheMergeIsGuardedBeforeItsServerStartsAndStopsOnClose) {
    const QString one = Doc("one.docx", {.pages = {"One\r"}});
    const QString two = Doc("two.docx", {.pages = {"Two\r"}});
    windows.ShowUnite();
    frmUnite& u = *windows.Unite();
    u.LstFiles->addItem(one);
    u.LstFiles->addItem(two);
    u.txtUnitedFile->setText(tree.file("merged.docx"));
    // The run locks the window and shows its step before the server starts.
    EXPECT_TRUE(u.CmdOp->isEnabled());
    // The answer must be waiting before the run begins, since the question comes up inside the
    // click below.
    messages.answers = {platform::MsgAnswer::Yes};
    // Runs from inside the merge, before a server exists. The checks here see the locked window,
    // and the close that follows has to stop the merge at that point.
    QTimer::singleShot(0, &u, [&] {
        EXPECT_FALSE(u.CmdOp->isEnabled());
        EXPECT_FALSE(u.ChkPageBreakNextPage->isEnabled());
        // The first of two documents.
        EXPECT_EQ(u.lblStep->text(), "1/2");
        EXPECT_EQ(factory.Created(), 0);
        u.close();
    });
    u.CmdOp->click();

    // Stopped before the first document, so both are listed as not merged and no merged file may
    // exist.
    EXPECT_EQ(messages.texts(),
              (QStringList{"正在合并，是否停止？",
                           "合并已停止！\r\n以下文档未合并：\r\n" + one + "\r\n" + two}));
    EXPECT_FALSE(QFileInfo::exists(tree.file("merged.docx")));
    EXPECT_FALSE(u.isVisible());
    EXPECT_EQ(quits, 1);
    // The merge window stores "1" when it closes, where the split window stores "0".
    EXPECT_EQ(settings.Get("StartForm"), "1");
    ExpectCleanEnd();
}

// The about box opened during a run shows at once and the run goes on to its end meanwhile.
TEST_F(ProgramOverFake, TheAboutBoxOpenedDuringARunDoesNotHoldIt) {
    const QString source = Doc("a.docx", {.pages = {"Alpha\r\f", "Beta\r"}});
    windows.ShowSplit();
    frmSplit& s = *windows.Split();
    s.LstFiles->addItem(source);
    s.txtPages->setText("1");
    // The click on the about button has to return at once; if it waited for the box to close, the
    // run would be stuck inside this handler.
    QTimer::singleShot(0, &s, [&s] { s.CmdAbout->click(); });
    s.CmdOp->click();

    EXPECT_EQ(messages.texts(), QStringList{"文档分拆完成！"});
    EXPECT_TRUE(QFileInfo::exists(tree.file("a2.docx")));
    // The box is a child of the split window, which is how the test finds it and sees later that
    // it is gone.
    frmAbout* about = s.findChild<frmAbout*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);
    about->CmdOK->click();
    // The closed box is deleted later through the event queue, so that deletion is flushed before
    // looking for it again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(s.findChild<frmAbout*>(), nullptr);
    ExpectCleanEnd();
}

// Dialogs that stay open until the test answers them.
class HeldDialogs : public test::FileDialogsDouble {
public:
    // Keeps the callback instead of calling it, so to the window the dialog is still open. The
    // title and filter are not recorded.
    void OpenFileNamesThen(const QString&, const QString&,
                           std::function<void(const QStringList&)> done) override {
        heldOpen.push_back(std::move(done));
    }
    // In the order of opening; the test answers a dialog by calling its entry.
    std::vector<std::function<void(const QStringList&)>> heldOpen;
};
// Does the same for the folder browser: an entry in held stands for a browser that is still open.
class HeldFolders : public test::FolderBrowserDouble {
public:
    void BrowseForFolderThen(const QString&, std::function<void(const QString&)> done) override {
        held.push_back(std::move(done));
    }
    std::vector<std::function<void(const QString&)>> held;
};

// The file dialog, the folder browser and the add-folder dialog opened during a run do not
// hold it: the run ends while they are open, and their answers still arrive afterwards.
TEST_F(ProgramOverFake, DialogsOpenedDuringARunDoNotHoldIt) {
    const QString source = Doc("a.docx", {.pages = {"Alpha\r\f", "Beta\r"}});
    const QString later = Doc("b.docx", {.pages = {"B\r"}});
    HeldDialogs held;
    HeldFolders heldFolders;
    // Shares the fixture's factory and messages, so ExpectCleanEnd still covers this run; only the
    // two kinds of dialog are replaced.
    AppServices s{messages, held, heldFolders, urls, settings, factory};
    MainWindows w{s, {}};
    w.ShowSplit();
    frmSplit& split = *w.Split();
    split.LstFiles->addItem(source);
    split.txtPages->setText("1");
    // Picks the typed output folder. It is the tree's own directory, so the parts land beside the
    // sources.
    split.OptOutDir[1]->click();
    split.txtOutDir->setText(tree.path() + "/");
    // All three clicks are in one handler: the second and third are reached only if the dialog
    // before them returned without waiting.
    QTimer::singleShot(0, &split, [&split] {
        split.CmdFile[0]->click();  // add files
        split.CmdOutDir->click();   // the output folder's browser
        split.CmdFile[1]->click();  // add folder
    });
    split.CmdOp->click();

    EXPECT_EQ(messages.texts(), QStringList{"文档分拆完成！"});
    EXPECT_TRUE(QFileInfo::exists(tree.file("a2.docx")));
    // One callback held in each double shows that both dialogs were asked for during the run and
    // are still unanswered after it.
    ASSERT_EQ(held.heldOpen.size(), 1u);
    ASSERT_EQ(heldFolders.held.size(), 1u);
    ASSERT_NE(filelist::FrmPath::Instance(), nullptr);
    EXPECT_TRUE(filelist::FrmPath::Instance()->isVisible());

    // The late answer adds to the list: the source already there and this file make 2.
    held.heldOpen[0]({later});
    EXPECT_EQ(split.LstFiles->count(), 2);
    heldFolders.held[0](tree.path());
    // The answer replaces the typed text as a whole, including its trailing slash.
    EXPECT_EQ(split.txtOutDir->text(), tree.path());
    filelist::FrmPath::Instance()->CmdCancel->click();
    // Lets the cancelled add-folder dialog finish its work; the count must stay at 2, as
    // cancelling adds nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(split.LstFiles->count(), 2);
    ExpectCleanEnd();
}

}  // namespace
}  // namespace tobrane::app
