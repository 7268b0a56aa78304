/*
 * Checks the merge window: its captions, the chooser for the target file, the list commands, and
 * what a run reads from and writes to its controls. Each test loads a window from its own harness,
 * whose dialog and message doubles hand out queued answers and record what was asked. With no
 * answer queued a file dialog counts as cancelled, which the tests use where only the request
 * matters.
 */
#include "AppHarness.h"

#include "app/frmUnite.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace tobrane::app {
namespace {

class MergeWindow : public ::testing::Test {
protected:
    MergeWindow() : u(h.windows.LoadUnite()) {}
    // Comes before u, which refers to the window that h makes; members are built in declaration
    // order.
    test::AppHarness h;
    frmUnite& u;
};

TEST_F(MergeWindow, CaptionsOfTheCommandsAndTheRule) {
    QStringList captions;
    for (QPushButton* b : u.CmdFile) {
        captions << b->text();
    }
    EXPECT_EQ(captions,
              QStringList({"添加文件", "添加目录", "移除文件", "清空列表", "上移", "下移"}));
    EXPECT_EQ(u.CmdOp->text(), "合并");
    EXPECT_EQ(u.CmdAbout->text(), "关于");
    EXPECT_EQ(u.Frame1->title(), "合并规则");
    EXPECT_EQ(u.ChkPageBreakNextPage->text(),
              "每个源文档新起一页（保持源文档的横向、纵向页面设置）");
    EXPECT_EQ(u.Label1->text(), "合并到新文件：");
    EXPECT_EQ(u.CmdUnitedFile->text(), "...");
    EXPECT_EQ(u.lblFunc->text(), "功能：");
}

TEST_F(MergeWindow, TargetFilterFollowsTheFirstEntryOnly) {
    // The last four characters of the first entry decide, whatever their case: "/a/X.DOC" ends in
    // ".DOC" and puts .doc first, while "/a/x.docx" ends in "docx" and does not. An empty list or
    // another extension such as .rtf gets the .docx-first filter.
    const QString docFirst = "合并到新文档(*.doc;*.docx)|*.doc;*.docx";
    const QString docxFirst = "合并到新文档(*.docx;*.doc)|*.docx;*.doc";
    const struct {
        QStringList entries;
        QString filter;
    } cases[] = {
        {{}, docxFirst},
        {{"/a/x.docx", "/a/y.doc"}, docxFirst},
        {{"/a/x.doc", "/a/y.docx"}, docFirst},
        {{"/a/X.DOC"}, docFirst},
        {{"/a/x.Doc"}, docFirst},
        {{"/a/x.rtf", "/a/y.doc"}, docxFirst},
        {{"/a/doc"}, docxFirst},  // no dot: the last four characters are "/doc"
        {{".doc"}, docFirst},
    };
    for (const auto& c : cases) {
        u.LstFiles->clear();
        u.LstFiles->addItems(c.entries);
        // Emptied each round, so that the single request read below is the one for this case.
        h.dialogs.saveAsked.clear();
        u.CmdUnitedFile->click();
        ASSERT_EQ(h.dialogs.saveAsked.size(), 1);
        EXPECT_EQ(h.dialogs.saveAsked[0].filter, c.filter) << c.entries.join(",");
    }
}

TEST_F(MergeWindow, ChooserWritesTheAnswerAsItStandsAndACancelEmptiesTheTarget) {
    h.dialogs.saveAnswers = {"/out/merged"};
    u.CmdUnitedFile->click();
    EXPECT_EQ(u.txtUnitedFile->text(), "/out/merged") << "no extension is added";
    u.CmdUnitedFile->click();  // cancelled
    EXPECT_TRUE(u.txtUnitedFile->text().isEmpty());
}

TEST_F(MergeWindow, ChooserTitleIsTheOneTheAddFilesCommandLastSet) {
    u.CmdUnitedFile->click();
    u.CmdFile[0]->click();  // add files, cancelled
    // The title carries over from one dialog call to the next: the add-files command set it, and
    // it stays although that dialog was cancelled.
    u.CmdUnitedFile->click();
    ASSERT_EQ(h.dialogs.saveAsked.size(), 2);
    EXPECT_EQ(h.dialogs.saveAsked[0].title, "");
    EXPECT_EQ(h.dialogs.saveAsked[1].title, "新增");
}

TEST_F(MergeWindow, CommandsWorkOnThisWindowsList) {
    u.LstFiles->addItems({"A", "B", "C"});
    u.LstFiles->setCurrentRow(2);
    // Moves the current entry up: C goes from row 2 to row 1 and changes places with B.
    u.CmdFile[4]->click();
    EXPECT_EQ(u.LstFiles->item(1)->text(), "C");
    EXPECT_EQ(u.LstFiles->toolTip(), "C");
    h.messages.answers = {platform::MsgAnswer::No};
    u.CmdFile[3]->click();
    EXPECT_EQ(u.LstFiles->count(), 3);
    ASSERT_EQ(h.messages.shown.size(), 1);
    EXPECT_EQ(h.messages.shown[0].text, "确定要清空处理列表吗？");
}

TEST_F(MergeWindow, TheRunReadsAndSetsTheControls) {
    u.LstFiles->addItems({"/a/1.docx", "/a/2.docx"});
    u.txtUnitedFile->setText("/out/t.docx");
    u.ChkPageBreakNextPage->setChecked(false);
    merge::MergeRunWindow& run = u;
    EXPECT_EQ(run.FileCount(), 2);
    EXPECT_EQ(run.FileAt(0), "/a/1.docx");
    EXPECT_EQ(run.UnitedFileText(), "/out/t.docx");
    EXPECT_FALSE(run.PageBreakNextPage());
    run.SetUnitedFileText("/full/t.docx");
    EXPECT_EQ(u.txtUnitedFile->text(), "/full/t.docx");
    h.dialogs.saveAnswers = {"/chosen.doc"};
    run.ChooseUnitedFile();
    EXPECT_EQ(u.txtUnitedFile->text(), "/chosen.doc");
    run.SetStep("正在合并");
    EXPECT_EQ(u.lblStep->text(), "正在合并");
    EXPECT_EQ(&run.Messages(), &h.messages);
}

TEST_F(MergeWindow, RunningDisablesTheRunButtonAndTheOption) {
    u.SetRunning(true);
    EXPECT_FALSE(u.CmdOp->isEnabled());
    EXPECT_FALSE(u.ChkPageBreakNextPage->isEnabled());
    EXPECT_TRUE(u.txtUnitedFile->isEnabled());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The whole program counts as busy while this one window runs, and stops being so when
    // SetRunning(false) is called.
    EXPECT_TRUE(h.windows.Busy());
    u.SetRunning(false);
    EXPECT_TRUE(u.CmdOp->isEnabled());
    EXPECT_TRUE(u.ChkPageBreakNextPage->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(h.windows.Busy());
}

TEST_F(MergeWindow, RunButtonStartsTheMergeRunOnThisWindow) {
    u.CmdOp->click();  // an empty batch is refused before any server is created
    EXPECT_EQ(h.messages.shown.size(), 1);
    EXPECT_EQ(h.factory.created, 0);
}

}  // namespace
}  // namespace tobrane::app
