/*
 * Drives CmdFile_Click by button index: 0 adds files, 2 removes, 3 clears, 4 and 5 move an entry
 * up and down. The first tests run it on StringBatchList, whose selection and tooltip can be set
 * by hand; the widget tests pass batch() of a real LstFilesWidget, where Qt's own selection is
 * involved. Dialogs and message boxes are doubles: a test sets the answers before the click and
 * afterwards reads what was asked.
 */
#include "filelist/FileListCommands.h"
#include "filelist/LstFilesWidget.h"
#include "filelist/StringBatchList.h"
#include "support/DialogDoubles.h"
#include "support/MessageBoxDouble.h"

#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tobrane::filelist {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class CommandsTest : public ::testing::Test {
protected:
    void Click(int index, ListKind kind, BatchList& list) {
        CmdFile_Click(index, kind, list, services);
    }

    test::FileDialogsDouble dialogs;
    test::FolderBrowserDouble folders;
    test::MessageBoxDouble messages;
    CommonDialogState commonDialog;
    // Built from the four members above, so it has to stay declared after them: members are
    // initialised in order of declaration.
    FileListServices services{dialogs, folders, messages, commonDialog};
};

// A file chosen alone is taken as it is, even when its name starts with ~$. Among two or more,
// such names are dropped: ~$a.doc with b.doc leaves b.doc, and two owner files leave nothing. An
// empty answer stands for a cancelled dialog.
TEST_F(CommandsTest, AddFilesTakesTheDialogsAnswer) {
    struct Case {
        const char* what;
        QStringList chosen;
        QStringList added;
    } cases[] = {
        {"cancelled", {}, {}},
        {"one owner file alone", {"/docs/~$a.doc"}, {"/docs/~$a.doc"}},
        {"owner file with another", {"/docs/~$a.doc", "/docs/b.doc"}, {"/docs/b.doc"}},
        {"several in a folder",
         {"/docs/x/b.docx", "/docs/x/a.doc"},
         {"/docs/x/b.docx", "/docs/x/a.doc"}},
        {"several in the root", {"/a.doc", "/b.doc"}, {"/a.doc", "/b.doc"}},
        {"only owner files", {"/d/~$a.doc", "/d/~$b.doc"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringBatchList list;
        // The earlier entry shows that chosen files are appended and replace nothing.
        list.entries = {"/earlier.doc"};
        dialogs.openAnswers = {c.chosen};
        Click(0, ListKind::Merge, list);
        EXPECT_THAT(list.entries, ElementsAreArray(QStringList{"/earlier.doc"} + c.added));
        EXPECT_THAT(messages.shown, IsEmpty());
    }
    // Ends the test if no dialog was asked for, since last() must not be called on an empty list.
    ASSERT_FALSE(dialogs.openAsked.isEmpty());
    EXPECT_EQ(dialogs.openAsked.last().title, "新增");
    EXPECT_EQ(dialogs.openAsked.last().filter, "Word文档(*.doc;*.docx)|*.doc;*.docx");
    EXPECT_EQ(commonDialog.title, "新增");
}

TEST_F(CommandsTest, AddingTheSameFileTwiceGivesTwoEntries) {
    StringBatchList list;
    dialogs.openAnswers = {{"/docs/a.doc"}, {"/docs/a.doc"}};
    Click(0, ListKind::Split, list);
    Click(0, ListKind::Split, list);
    EXPECT_THAT(list.entries, ElementsAre("/docs/a.doc", "/docs/a.doc"));
}

// The ~$ mark counts at the start of the name: /d/~$b.doc goes while /d/c~$.doc stays.
TEST(ChosenFilesTest, EachEntryHasOneSeparatorBeforeTheName) {
    EXPECT_THAT(EntriesFromChosenFiles({"/a.doc", "/b.doc"}), ElementsAre("/a.doc", "/b.doc"));
    EXPECT_THAT(EntriesFromChosenFiles({"/d/a.doc", "/d/~$b.doc", "/d/c~$.doc"}),
                ElementsAre("/d/a.doc", "/d/c~$.doc"));
}

TEST_F(CommandsTest, ClearAsksOnlyForAFilledListAndOnlyYesClears) {
    StringBatchList empty;
    Click(3, ListKind::Split, empty);
    EXPECT_THAT(messages.shown, IsEmpty());

    StringBatchList list;
    list.entries = {"/a.doc", "/b.doc"};
    messages.answers = {MsgAnswer::No};
    Click(3, ListKind::Split, list);
    EXPECT_THAT(list.entries, ElementsAre("/a.doc", "/b.doc"));
    // One box after two clicks, as the click on the empty list asked nothing. The check also
    // guards the index 0 below.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "确定要清空处理列表吗？");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);

    // Set by hand to show that clearing empties the tooltip along with the entries.
    list.selected = 0;
    list.toolTip = "/a.doc";
    messages.answers = {MsgAnswer::Yes};
    Click(3, ListKind::Merge, list);
    EXPECT_THAT(list.entries, IsEmpty());
    EXPECT_EQ(list.toolTip, "");
}

// The commands on the real list widget, where selection and tooltip live.
class WidgetCommandsTest : public CommandsTest {
protected:
    // A negative selected leaves the widget without a current row, the state the "without
    // selection" cases need.
    void Fill(LstFilesWidget& widget, const QStringList& entries, int selected) {
        widget.addItems(entries);
        if (selected >= 0) {
            widget.setCurrentRow(selected);
        }
    }
    static QStringList Entries(const QListWidget& widget) {
        QStringList out;
        for (int i = 0; i < widget.count(); ++i) {
            out << widget.item(i)->text();
        }
        return out;
    }
};

// A move swaps the entry with its neighbour and takes the selection along: C at row 2 of A B C
// goes up to row 1, giving A C B. Nothing wraps round at either end. Split ignores 4 and 5, the
// indexes 6 and -1 do nothing, and a removal leaves no row selected instead of passing on to a
// neighbour.
TEST_F(WidgetCommandsTest, MovesRemovesAndOtherIndexes) {
    const QStringList abc{"/A.doc", "/B.doc", "/C.doc"};
    struct Case {
        const char* what;
        ListKind kind;
        int index;
        int selectedBefore;
        QStringList after;
        int selectedAfter;
    } cases[] = {
        {"up: C in A B C", ListKind::Merge, 4, 2, {"/A.doc", "/C.doc", "/B.doc"}, 1},
        {"down: A in A B C", ListKind::Merge, 5, 0, {"/B.doc", "/A.doc", "/C.doc"}, 1},
        {"up on the first entry", ListKind::Merge, 4, 0, abc, 0},
        {"down on the last entry", ListKind::Merge, 5, 2, abc, 2},
        {"up without selection", ListKind::Merge, 4, -1, abc, -1},
        {"down without selection", ListKind::Merge, 5, -1, abc, -1},
        {"up on the split window", ListKind::Split, 4, 2, abc, 2},
        {"down on the split window", ListKind::Split, 5, 0, abc, 0},
        {"unknown index", ListKind::Merge, 6, 1, abc, 1},
        {"negative index", ListKind::Merge, -1, 1, abc, 1},
        {"remove the middle", ListKind::Split, 2, 1, {"/A.doc", "/C.doc"}, -1},
        {"remove the last", ListKind::Merge, 2, 2, {"/A.doc", "/B.doc"}, -1},
        {"remove without selection", ListKind::Split, 2, -1, abc, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LstFilesWidget widget(c.kind);
        Fill(widget, abc, c.selectedBefore);
        Click(c.index, c.kind, widget.batch());
        EXPECT_THAT(Entries(widget), ElementsAreArray(c.after));
        EXPECT_EQ(widget.batch().SelectedIndex(), c.selectedAfter);
        // SelectedIndex could be right while the row is not highlighted, so Qt's selected items
        // are counted too.
        EXPECT_EQ(widget.selectedItems().size(), c.selectedAfter < 0 ? 0 : 1);
    }
}

// D goes from row 3 to 2 to 1, then back down to 2. Each click finds it through the selection left
// by the click before, so a move that lost the selection would leave D halfway.
TEST_F(WidgetCommandsTest, RepeatedMovesCarryTheEntryAndTheTooltipFollows) {
    LstFilesWidget widget(ListKind::Merge);
    Fill(widget, {"/A.doc", "/B.doc", "/C.doc", "/D.doc"}, 3);
    EXPECT_EQ(widget.toolTip(), "/D.doc");
    Click(4, ListKind::Merge, widget.batch());
    Click(4, ListKind::Merge, widget.batch());
    EXPECT_THAT(Entries(widget), ElementsAre("/A.doc", "/D.doc", "/B.doc", "/C.doc"));
    EXPECT_EQ(widget.currentRow(), 1);
    EXPECT_EQ(widget.toolTip(), "/D.doc");
    Click(5, ListKind::Merge, widget.batch());
    EXPECT_THAT(Entries(widget), ElementsAre("/A.doc", "/B.doc", "/D.doc", "/C.doc"));
    EXPECT_EQ(widget.toolTip(), "/D.doc");
}

TEST_F(WidgetCommandsTest, TooltipFollowsKeyboardSelectionAndEmptiesWithIt) {
    LstFilesWidget widget(ListKind::Split);
    int reports = 0;
    // Connected before Fill, so the selection made there is counted as well as the one made by the
    // Down key. More than two reports are allowed.
    QObject::connect(&widget, &LstFilesWidget::selectionReported, [&reports] { ++reports; });
    Fill(widget, {"/long/path/one.doc", "/long/path/two.doc"}, 0);
    EXPECT_EQ(widget.toolTip(), "/long/path/one.doc");
    QTest::keyClick(&widget, Qt::Key_Down);
    EXPECT_EQ(widget.toolTip(), "/long/path/two.doc");
    EXPECT_GE(reports, 2);
    Click(2, ListKind::Split, widget.batch());
    EXPECT_EQ(widget.toolTip(), "");
}

// With -1 there is no entry to show, so the old tooltip has to be emptied rather than kept.
TEST(LstFilesClickTest, TooltipIsTheSelectedEntry) {
    StringBatchList list;
    list.entries = {"/a.doc", "/b.doc"};
    list.selected = 1;
    LstFiles_Click(list);
    EXPECT_EQ(list.toolTip, "/b.doc");
    list.selected = -1;
    LstFiles_Click(list);
    EXPECT_EQ(list.toolTip, "");
}

}  // namespace
}  // namespace tobrane::filelist
