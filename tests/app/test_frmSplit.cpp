/*
 * Drives the split window through its controls with clicks, keys and input-method events, and
 * checks which controls enable each other, which characters the boxes take, and what a run reads
 * back. The fixture loads the window from a harness whose doubles answer and record message boxes
 * and folder choices, so a test queues an answer, acts, and then reads the record. Loading does
 * not show the window; the focus test shows and activates it first, since keyboard focus needs an
 * active window.
 */
#include "AppHarness.h"

#include "app/frmSplit.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tobrane::app {
namespace {

const QString kHint = QStringLiteral("起止页以“-”分隔，份以“,”分隔，如：1-5,6-7");

class SplitPanel : public ::testing::Test {
protected:
    SplitPanel() : s(h.windows.LoadSplit()) {}

    // A key whose text Qt's test keys cannot spell (full-width punctuation, CJK).
    static void TypeText(QWidget* box, const QString& text) {
        // The event carries the character only in its text, as the key code is unknown. sendEvent
        // delivers it before returning, so a caller can check the box on its next line.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(box, &release);
    }
    static void Commit(QWidget* box, const QString& text) {
        // A composition comes first and the commit then replaces it, in the order of a real input
        // method. The text arrives as a commit string and not as a key press, which is another way
        // into the box than TypeText.
        QInputMethodEvent preedit(QStringLiteral("pin"), {});
        QApplication::sendEvent(box, &preedit);
        QInputMethodEvent commit(QString(), {});
        commit.setCommitString(text);
        QApplication::sendEvent(box, &commit);
    }
    // The user's pick of a digit-count entry.
    void PickMaskLength(int index) {
        QComboBox* combo = s.CmbNewNameMaskLength;
        // The key has to move the combo by one row onto index, so a neighbouring row is set first.
        // For index 2 that is row 1 and then Down; row 0 has nothing above it, so it is reached
        // from row 1 with Up.
        combo->setCurrentIndex(index == 0 ? 1 : index - 1);
        QTest::keyClick(combo, index == 0 ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(combo->currentIndex(), index);
    }
    int NamingOption() const {
        for (int i = 0; i < 5; ++i) {
            if (s.OptNewDocName[i]->isChecked()) {
                return i;
            }
        }
        return -1;
    }

    // Must stay ahead of s: members are built in this order, and s refers to the window that h
    // creates.
    test::AppHarness h;
    frmSplit& s;
};

TEST_F(SplitPanel, SplitModeEnablesOnlyItsOwnBoxAndKeepsEveryText) {
    s.txtPages->setText("5");
    s.txtNewDocs->setText("3");
    s.txtFreeRule->setText("1-2");
    for (int mode : {1, 2, 0, 1}) {
        s.OptSplit[mode]->click();
        EXPECT_EQ(s.txtPages->isEnabled(), mode == 0) << mode;
        EXPECT_EQ(s.txtNewDocs->isEnabled(), mode == 1) << mode;
        EXPECT_EQ(s.txtFreeRule->isEnabled(), mode == 2) << mode;
        EXPECT_EQ(s.txtPages->text(), "5");
        EXPECT_EQ(s.txtNewDocs->text(), "3");
        EXPECT_EQ(s.txtFreeRule->text(), "1-2");
    }
}

TEST_F(SplitPanel, OutputPlaceEnablesTheFolderBoxAndButtonWithoutClearingIt) {
    s.OptOutDir[1]->click();
    EXPECT_TRUE(s.txtOutDir->isEnabled());
    EXPECT_TRUE(s.CmdOutDir->isEnabled());
    s.txtOutDir->setText("/out/here");
    s.OptOutDir[0]->click();
    EXPECT_FALSE(s.txtOutDir->isEnabled());
    EXPECT_FALSE(s.CmdOutDir->isEnabled());
    EXPECT_EQ(s.txtOutDir->text(), "/out/here");
}

TEST_F(SplitPanel, LabelsSelectTheirOptions) {
    QTest::mouseClick(s.Label2, Qt::LeftButton);
    EXPECT_TRUE(s.OptSplit[1]->isChecked());
    EXPECT_TRUE(s.txtNewDocs->isEnabled());
    EXPECT_FALSE(s.txtPages->isEnabled());

    // Back to mode 0 first, because the click on Label2 left mode 1 checked and the next check
    // expects a click without effect to leave mode 0.
    s.OptSplit[0]->click();
    QTest::mouseClick(s.lblPagesUnit, Qt::LeftButton);
    EXPECT_TRUE(s.OptSplit[0]->isChecked()) << "the text after txtPages has no click";

    const QString caption = s.lblNewNameMaskLength->text();
    QTest::mouseClick(s.lblNewNameMaskLength, Qt::LeftButton);
    EXPECT_EQ(NamingOption(), 4);
    EXPECT_EQ(s.lblNewNameMaskLength->text(), caption);
    EXPECT_TRUE(s.txtFirstWords->isEnabled());
    EXPECT_TRUE(s.CmbNewNameMaskLength->isEnabled());
}

// The row index plus two is the number of digits: row 0 stands for 2 and shows 01, row 7 stands
// for 9 and shows 000000001. The eight rows therefore cover 2 to 9 digits.
TEST_F(SplitPanel, DigitCountSelectsOptionFourAndShowsThatManyDigits) {
    const struct {
        int index;
        const char* caption;
    } cases[] = {
        {0, "位格式化数字序号，如：01.doc"},
        {2, "位格式化数字序号，如：0001.doc"},
        {7, "位格式化数字序号，如：000000001.doc"},
        {1, "位格式化数字序号，如：001.doc"},
    };
    for (const auto& c : cases) {
        // Leaves option 4 at the start of each round; otherwise it would still be checked from the
        // round before and the check below would prove nothing.
        s.OptNewDocName[0]->click();
        PickMaskLength(c.index);
        EXPECT_EQ(NamingOption(), 4);
        EXPECT_EQ(s.lblNewNameMaskLength->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(s.MaskLengthText(), QString::number(c.index + 2));
    }
    EXPECT_EQ(s.CmbNewNameMaskLength->count(), 8);
}

TEST_F(SplitPanel, CountBoxesTakeDigitsAndBackspaceOnly) {
    for (QLineEdit* box : {s.txtPages, s.txtNewDocs}) {
        // A disabled box takes no typed keys, so both are enabled by hand, whatever the split
        // mode.
        box->setEnabled(true);
        QTest::keyClicks(box, "1a-2 ,3.x");
        EXPECT_EQ(box->text(), "123");
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), "12");
        TypeText(box, "５");  // full-width digit
        // The full-width digit typed before was refused, although Unicode counts it as a digit. Of
        // this commit the 4 passes and the other character is dropped, so 12 becomes 124.
        Commit(box, "4页");
        EXPECT_EQ(box->text(), "124");
    }
    EXPECT_TRUE(h.messages.shown.isEmpty());
}

TEST_F(SplitPanel, EveryKeyButBackspaceInFirstWordsSelectsOptionTwo) {
    s.OptNewDocName[0]->click();
    QTest::keyClick(s.txtFirstWords, Qt::Key_A);
    EXPECT_TRUE(s.txtFirstWords->text().isEmpty()) << "the letter is not inserted";
    EXPECT_EQ(NamingOption(), 2);

    QTest::keyClicks(s.txtFirstWords, "123");
    EXPECT_EQ(s.txtFirstWords->text(), "12") << "two characters at most";

    // Another option is chosen first, so that a switch to option 2 by Backspace would be noticed.
    s.OptNewDocName[1]->click();
    QTest::keyClick(s.txtFirstWords, Qt::Key_Backspace);
    EXPECT_EQ(s.txtFirstWords->text(), "1");
    EXPECT_EQ(NamingOption(), 1) << "Backspace selects nothing";

    // Keys that type no character are no key presses.
    QTest::keyClick(s.txtFirstWords, Qt::Key_Home);
    // Home has put the cursor before the remaining 1, so Delete removes it. The text changes, yet
    // the naming option stays, because no character was typed.
    QTest::keyClick(s.txtFirstWords, Qt::Key_Delete);
    EXPECT_TRUE(s.txtFirstWords->text().isEmpty());
    EXPECT_EQ(NamingOption(), 1);

    QTest::keyClick(s.txtFirstWords, Qt::Key_Return);
    EXPECT_EQ(NamingOption(), 2);
    s.OptNewDocName[3]->click();
    // The character is refused as text but still counts as a key press, so it selects option 2.
    Commit(s.txtFirstWords, "字");
    EXPECT_EQ(NamingOption(), 2);
    EXPECT_TRUE(s.txtFirstWords->text().isEmpty());
    EXPECT_TRUE(h.messages.shown.isEmpty());
}

TEST_F(SplitPanel, FreeRuleTakesDigitsDashAndComma) {
    s.OptSplit[2]->click();
    QTest::keyClicks(s.txtFreeRule, "1-5,6-7");
    EXPECT_EQ(s.txtFreeRule->text(), "1-5,6-7");
    QTest::keyClick(s.txtFreeRule, Qt::Key_Backspace);
    EXPECT_EQ(s.txtFreeRule->text(), "1-5,6-");
    Commit(s.txtFreeRule, "8");
    EXPECT_EQ(s.txtFreeRule->text(), "1-5,6-8");
    EXPECT_TRUE(h.messages.shown.isEmpty());
}

TEST_F(SplitPanel, AnyOtherKeyInTheFreeRuleIsRefusedWithTheHint) {
    // The clipboard holds only characters the rule allows, so the Ctrl+V case shows that the key
    // itself is refused, not the text it would paste.
    QGuiApplication::clipboard()->setText("9-9");
    const struct {
        const char* name;
        std::function<void(QLineEdit*)> type;
    } cases[] = {
        {"space", [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_Space); }},
        {"letter", [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_X); }},
        {"full-width comma", [](QLineEdit* b) { TypeText(b, "，"); }},
        {"semicolon", [](QLineEdit* b) { QTest::keyClicks(b, ";"); }},
        {"Enter", [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_Return); }},
        {"Ctrl+V", [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier); }},
        {"input method", [](QLineEdit* b) { Commit(b, "页"); }},
    };
    s.OptSplit[2]->click();
    s.txtFreeRule->setText("1-5");
    for (const auto& c : cases) {
        h.messages.shown.clear();
        c.type(s.txtFreeRule);
        EXPECT_EQ(s.txtFreeRule->text(), "1-5") << c.name;
        ASSERT_EQ(h.messages.shown.size(), 1) << c.name;
        EXPECT_EQ(h.messages.shown[0].text, kHint);
        EXPECT_EQ(h.messages.shown[0].icon, platform::MsgIcon::Information);
    }

    // Keys that move the cursor type nothing and are no key presses.
    h.messages.shown.clear();
    QTest::keyClick(s.txtFreeRule, Qt::Key_Left);
    QTest::keyClick(s.txtFreeRule, Qt::Key_End);
    EXPECT_TRUE(h.messages.shown.isEmpty());
}

TEST_F(SplitPanel, InputMethodTextKeepsOnlyTheCharactersThatPass) {
    s.OptSplit[2]->click();
    // Three characters come in one commit: 1 and 2 stay, the full-width comma is dropped, and its
    // refusal gives the single message.
    Commit(s.txtFreeRule, "1，2");
    EXPECT_EQ(s.txtFreeRule->text(), "12");
    EXPECT_EQ(h.messages.shown.size(), 1);
}

TEST_F(SplitPanel, PastedTextIsNotFiltered) {
    QGuiApplication::clipboard()->setText("a-b，c");
    // paste() does not pass through the key handling, so the clipboard text goes in whole. Code
    // that reads these boxes cannot assume that they hold only the characters a user may type.
    s.txtPages->paste();
    s.txtFreeRule->setEnabled(true);
    s.txtFreeRule->paste();
    EXPECT_EQ(s.txtPages->text(), "a-b，c");
    EXPECT_EQ(s.txtFreeRule->text(), "a-b，c");
    EXPECT_TRUE(h.messages.shown.isEmpty());
}

TEST_F(SplitPanel, BrowsingForTheFolderTakesTheAnswerAndACancelEmptiesIt) {
    s.OptOutDir[1]->click();
    h.folders.answers = {"/chosen/folder"};
    s.CmdOutDir->click();
    EXPECT_EQ(s.txtOutDir->text(), "/chosen/folder");
    // The one queued answer was used up by the first click, so this one gets a cancel.
    s.CmdOutDir->click();  // cancelled
    EXPECT_TRUE(s.txtOutDir->text().isEmpty());
    EXPECT_EQ(h.folders.captions, QStringList({"请选择一个文件夹", "请选择一个文件夹"}));
}

TEST_F(SplitPanel, TheRunReadsTheControlsAsTheyStand) {
    s.LstFiles->addItems({"/a/one.docx", "/b/two.doc"});
    s.OptSplit[1]->click();
    s.txtPages->setText("4");
    s.txtNewDocs->setText("3");
    s.txtFreeRule->setText("1-2");
    s.OptNewDocName[2]->click();
    s.txtFirstWords->setText("6");
    s.CmbNewNameMaskLength->setCurrentIndex(3);
    s.OptOutDir[1]->click();
    s.txtOutDir->setText("/out");
    split::SplitRunWindow& run = s;
    EXPECT_EQ(run.FileCount(), 2);
    EXPECT_EQ(run.FileAt(1), "/b/two.doc");
    EXPECT_EQ(run.SelectedSplitMode(), split::SplitMode::EqualParts);
    EXPECT_EQ(run.PagesText(), "4");
    EXPECT_EQ(run.NewDocsText(), "3");
    EXPECT_EQ(run.FreeRuleText(), "1-2");
    EXPECT_EQ(run.SelectedNameRule(), split::NameRule::FirstWords);
    EXPECT_EQ(run.FirstWordsText(), "6");
    EXPECT_EQ(run.MaskLengthText(), "5");
    EXPECT_EQ(run.SelectedOutputFolder(), split::OutputFolder::Chosen);
    EXPECT_EQ(run.OutDirText(), "/out");
    run.SetOutDirText("/out/");
    EXPECT_EQ(s.txtOutDir->text(), "/out/");
    h.folders.answers = {"/picked"};
    run.BrowseOutDir();
    EXPECT_EQ(s.txtOutDir->text(), "/picked");
    run.SetStep("第 1 个");
    EXPECT_EQ(s.lblStep->text(), "第 1 个");
    EXPECT_EQ(&run.Messages(), &h.messages);
}

TEST_F(SplitPanel, FocusGoesToTheControlWithItsTextSelected) {
    s.show();
    s.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    s.txtNewDocs->setEnabled(true);
    s.txtNewDocs->setText("abc");
    s.Focus(split::SplitControl::TxtNewDocs, true);
    EXPECT_TRUE(s.txtNewDocs->hasFocus());
    EXPECT_EQ(s.txtNewDocs->selectedText(), "abc");
    s.txtPages->setText("12");
    s.Focus(split::SplitControl::TxtPages, false);
    EXPECT_TRUE(s.txtPages->hasFocus());
    EXPECT_FALSE(s.txtPages->hasSelectedText());
    s.Focus(split::SplitControl::LstFiles, false);
    EXPECT_TRUE(s.LstFiles->hasFocus());
}

TEST_F(SplitPanel, RunningDisablesOnlyTheRunButtonAndShowsTheHourglass) {
    // The override cursor belongs to the whole application, so each true needs its false; one left
    // over would reach the tests that run later in this program.
    s.SetRunning(true);
    EXPECT_FALSE(s.CmdOp->isEnabled());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(s.txtPages->isEnabled());
    EXPECT_TRUE(s.CmdFile[0]->isEnabled());
    s.SetRunning(false);
    EXPECT_TRUE(s.CmdOp->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(SplitPanel, RunButtonStartsTheSplitRunOnThisWindow) {
    // An empty batch: the run's first check refuses it before any server is created.
    s.CmdOp->click();
    EXPECT_EQ(h.messages.shown.size(), 1);
    EXPECT_EQ(h.factory.created, 0);
    EXPECT_TRUE(s.CmdOp->isEnabled());
}

}  // namespace
}  // namespace tobrane::app
