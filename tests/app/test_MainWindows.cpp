/*
 * Drives the split and merge windows through AppHarness and checks what they load, show, save and
 * ask. Tests either preset stored values and look at the controls, or operate the controls and
 * look at the recorded reads and writes. PickFunction switches windows the way a user would,
 * through the function combo, and KeysOf reduces recorded writes to their keys where just the
 * order matters. A fresh harness stands for a fresh program start.
 */
#include "AppHarness.h"

#include "app/frmSplit.h"
#include "app/frmUnite.h"
#include "common/BuildConfig.h"
#include "filelist/FrmPath.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tobrane::app {
namespace {

using test::AppHarness;

// The keys the split window writes on closing, in the order expected. The free rule and the output
// folder's text are not among them.
const QStringList kSplitWrites = {
    "OptSplit",  "txtPages",  "txtNewDocs",           "OptNewDocName",
    "StartForm", "OptOutDir", "CmbNewNameMaskLength", "txtFirstWords"};

QStringList KeysOf(const QStringList& writes) {
    QStringList keys;
    for (const QString& w : writes) {
        // A recorded write looks like "txtPages=12"; the section before the first equals sign is
        // the key.
        keys << w.section('=', 0, 0);
    }
    return keys;
}

void PickFunction(MainForm& window, int index) {
    // Down and Up move a drop-down list and report the pick as the user's.
    const int from = window.CmbFunc->currentIndex();
    // One key press moves one entry, which is enough because the combo holds two. Asking for the
    // entry already shown presses Up, so it is no way to repeat a pick of the lower one.
    QTest::keyClick(window.CmbFunc, index > from ? Qt::Key_Down : Qt::Key_Up);
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // line.
    ASSERT_EQ(window.CmbFunc->currentIndex(), index);
}

// Nothing is stored here, so the state seen comes from the defaults: split by page count, names by
// part number, output beside the source. Just the input box of the selected split mode is enabled.
TEST(MainWindows, FirstRunShowsTheDesignState) {
    AppHarness h;
    h.windows.ShowSplit();
    frmSplit& s = *h.windows.Split();
    EXPECT_EQ(s.windowTitle(), QString(TOBRANE_APP_TITLE) + " - Word文档拆分");
    EXPECT_EQ(s.CmbFunc->currentText(), "Word文档拆分");
    EXPECT_EQ(s.CmbFunc->count(), 2);
    EXPECT_TRUE(s.lblStep->text().isEmpty());
    EXPECT_TRUE(s.OptSplit[0]->isChecked());
    EXPECT_TRUE(s.txtPages->isEnabled());
    EXPECT_FALSE(s.txtNewDocs->isEnabled());
    EXPECT_FALSE(s.txtFreeRule->isEnabled());
    for (QLineEdit* box : {s.txtPages, s.txtNewDocs, s.txtFreeRule, s.txtFirstWords, s.txtOutDir}) {
        EXPECT_TRUE(box->text().isEmpty());
    }
    EXPECT_EQ(s.CmbNewNameMaskLength->currentText(), "2");
    EXPECT_EQ(s.lblNewNameMaskLength->text(), "位格式化数字序号，如：01.doc");
    EXPECT_TRUE(s.OptNewDocName[1]->isChecked());
    EXPECT_TRUE(s.OptOutDir[0]->isChecked());
    EXPECT_FALSE(s.txtOutDir->isEnabled());
    EXPECT_FALSE(s.CmdOutDir->isEnabled());

    h.windows.ShowUnite();
    frmUnite& u = *h.windows.Unite();
    EXPECT_EQ(u.windowTitle(), QString(TOBRANE_APP_TITLE) + " - Word文档合并");
    EXPECT_EQ(u.CmbFunc->currentText(), "Word文档合并");
    EXPECT_TRUE(u.ChkPageBreakNextPage->isChecked());
    EXPECT_TRUE(u.txtUnitedFile->text().isEmpty());
    EXPECT_TRUE(u.lblStep->text().isEmpty());
    // Showing both windows must not store anything; saving belongs to closing.
    EXPECT_TRUE(h.settings.writes.isEmpty());
}

TEST(MainWindows, SplitSettingsAreReadInTheirOrderThroughTheClickHandlers) {
    AppHarness h;
    h.settings.Set("OptSplit", "1");
    h.settings.Set("CmbNewNameMaskLength", "7");
    h.settings.Set("OptNewDocName", "2");
    h.settings.Set("OptOutDir", "1");
    frmSplit& s = h.windows.LoadSplit();
    // The comparison is exact, so an extra, missing or moved read fails. The mask length has to
    // come before OptNewDocName, because applying it selects a naming option that the stored one
    // must then replace.
    EXPECT_EQ(h.settings.reads,
              QStringList({"OptSplit", "txtPages", "txtNewDocs", "CmbNewNameMaskLength",
                           "txtFirstWords", "OptNewDocName", "OptOutDir"}));
    EXPECT_TRUE(s.OptSplit[1]->isChecked());
    EXPECT_FALSE(s.txtPages->isEnabled());
    EXPECT_TRUE(s.txtNewDocs->isEnabled());
    // Stored index 7 stands for nine digits, since the combo's entries start at 2; the sample name
    // in the label is padded to match.
    EXPECT_EQ(s.lblNewNameMaskLength->text(), "位格式化数字序号，如：000000001.doc");
    EXPECT_TRUE(s.OptNewDocName[2]->isChecked()) << "the stored option overrides the combo's";
    EXPECT_TRUE(s.txtOutDir->isEnabled());
    EXPECT_TRUE(s.CmdOutDir->isEnabled());
}

// One table covers settings of both windows: the helpers below build predicates that take both and
// look at the one they need. Text that is no number gives the default, while a number outside the
// option range gives option 1. For OptNewDocName both roads end at option 1, as that is its
// default too.
TEST(MainWindows, StoredValuesAreAppliedOrFallBackToTheirDefaults) {
    struct Case {
        const char* key;
        const char* stored;
        std::function<bool(frmSplit&, frmUnite&)> holds;
        const char* expect;
    };
    auto split = [](int i) {
        return [i](frmSplit& s, frmUnite&) { return s.OptSplit[i]->isChecked(); };
    };
    auto naming = [](int i) {
        return [i](frmSplit& s, frmUnite&) { return s.OptNewDocName[i]->isChecked(); };
    };
    auto outDir = [](int i) {
        // Checks the folder box as well, since it must be enabled exactly when option 1 is
        // selected.
        return [i](frmSplit& s, frmUnite&) {
            return s.OptOutDir[i]->isChecked() && s.txtOutDir->isEnabled() == (i == 1);
        };
    };
    // Compares the index, not the text: index 2 is the entry "4", and -1 means that no entry is
    // selected.
    auto mask = [](int i) {
        return [i](frmSplit& s, frmUnite&) { return s.CmbNewNameMaskLength->currentIndex() == i; };
    };
    auto pageBreak = [](bool on) {
        return [on](frmSplit&, frmUnite& u) { return u.ChkPageBreakNextPage->isChecked() == on; };
    };
    const Case cases[] = {
        {"OptSplit", "0", split(0), "option 0"},
        {"OptSplit", "1", split(1), "option 1"},
        {"OptSplit", "2", split(1), "option 1"},
        {"OptSplit", "-1", split(1), "option 1"},
        {"OptSplit", "0.0", split(0), "option 0"},
        {"OptSplit", "abc", split(0), "the default"},
        {"OptSplit", "", split(0), "the default"},
        {"OptNewDocName", "0", naming(0), "option 0"},
        {"OptNewDocName", "2", naming(2), "option 2"},
        {"OptNewDocName", "3", naming(3), "option 3"},
        {"OptNewDocName", "4", naming(4), "option 4"},
        {"OptNewDocName", "02", naming(1), "option 1"},
        {"OptNewDocName", " 2", naming(1), "option 1"},
        {"OptNewDocName", "5", naming(1), "option 1"},
        {"OptNewDocName", "x", naming(1), "option 1"},
        {"OptOutDir", "1", outDir(1), "option 1, folder enabled"},
        {"OptOutDir", "9", outDir(1), "option 1, folder enabled"},
        {"OptOutDir", "nope", outDir(0), "the default"},
        {"CmbNewNameMaskLength", "7", mask(7), "entry 9"},
        {"CmbNewNameMaskLength", "2.5", mask(2), "entry 4 (halves to even)"},
        {"CmbNewNameMaskLength", "-1", mask(-1), "no entry"},
        {"CmbNewNameMaskLength", "8", mask(0), "the default"},
        {"CmbNewNameMaskLength", "-2", mask(0), "the default"},
        {"CmbNewNameMaskLength", "99999", mask(0), "the default"},
        {"CmbNewNameMaskLength", "two", mask(0), "the default"},
        {"ChkPageBreakNextPage", "0", pageBreak(false), "clear"},
        {"ChkPageBreakNextPage", "1", pageBreak(true), "checked"},
        {"ChkPageBreakNextPage", "2", pageBreak(true), "the default"},
        {"ChkPageBreakNextPage", "no", pageBreak(true), "the default"},
    };
    for (const Case& c : cases) {
        // Each case gets its own harness, so one stored value cannot affect the next case.
        AppHarness h;
        h.settings.Set(c.key, c.stored);
        // Both windows are loaded for every case because the predicate takes both, though the
        // stored key belongs to one of them.
        frmSplit& s = h.windows.LoadSplit();
        frmUnite& u = h.windows.LoadUnite();
        EXPECT_TRUE(c.holds(s, u)) << c.key << "=\"" << c.stored << "\" should give " << c.expect;
    }
}

TEST(MainWindows, SwitchingKeepsBothWindowsAndLoadsEachOnce) {
    AppHarness h;
    h.windows.ShowSplit();
    frmSplit& s = *h.windows.Split();
    // The changes made here differ from the defaults, so a reload of the window on switching back
    // would show up as lost input.
    s.LstFiles->addItem("/docs/a.docx");
    s.OptSplit[2]->setChecked(true);
    s.txtFreeRule->setText("1-3,4-9");
    s.OptNewDocName[3]->setChecked(true);

    PickFunction(s, MainForm::kMergeFunction);
    ASSERT_NE(h.windows.Unite(), nullptr);
    frmUnite& u = *h.windows.Unite();
    EXPECT_TRUE(u.isVisible());
    EXPECT_FALSE(s.isVisible());
    u.LstFiles->addItem("/docs/b.doc");
    u.ChkPageBreakNextPage->setChecked(false);

    PickFunction(u, MainForm::kSplitFunction);
    EXPECT_TRUE(s.isVisible());
    EXPECT_FALSE(u.isVisible());
    EXPECT_EQ(s.CmbFunc->currentText(), "Word文档合并") << "left as it was picked";
    EXPECT_EQ(s.LstFiles->count(), 1);
    EXPECT_TRUE(s.OptSplit[2]->isChecked());
    EXPECT_EQ(s.txtFreeRule->text(), "1-3,4-9");
    EXPECT_TRUE(s.OptNewDocName[3]->isChecked());

    // The split window's combo still shows the merge entry: picking it again switches again.
    PickFunction(s, MainForm::kSplitFunction);
    EXPECT_TRUE(s.isVisible()) << "its own function does nothing";
    // The step back to the split entry above is needed first: with merge still shown, PickFunction
    // would press Up and land on split.
    PickFunction(s, MainForm::kMergeFunction);
    // The same address as before shows that the window was kept and not built again.
    EXPECT_EQ(h.windows.Unite(), &u);
    EXPECT_TRUE(u.isVisible());
    EXPECT_EQ(u.CmbFunc->currentText(), "Word文档拆分");
    EXPECT_EQ(u.LstFiles->count(), 1);
    EXPECT_FALSE(u.ChkPageBreakNextPage->isChecked());

    // One read per key proves that the second showing did not load the settings again.
    EXPECT_EQ(h.settings.reads.count("ChkPageBreakNextPage"), 1);
    EXPECT_EQ(h.settings.reads.count("OptSplit"), 1);
    EXPECT_TRUE(h.settings.writes.isEmpty());
    EXPECT_EQ(h.quits, 0);
}

TEST(MainWindows, ClosingTheSplitWindowAloneWritesItsKeysInOrder) {
    AppHarness h;
    h.windows.ShowSplit();
    frmSplit& s = *h.windows.Split();
    // The free rule is option 2, yet the expected write is OptSplit=1, so the next start comes up
    // with equal parts.
    s.OptSplit[2]->setChecked(true);
    s.txtPages->setText("12");
    s.txtNewDocs->setText("3");
    s.txtFreeRule->setText("1-2");
    s.OptNewDocName[3]->setChecked(true);
    s.OptOutDir[1]->setChecked(true);
    s.txtOutDir->setText("/out");
    // The combo is stored by index: 5 is written, and the restored window shows the entry "7".
    s.CmbNewNameMaskLength->setCurrentIndex(5);
    s.txtFirstWords->setText("7");
    s.close();
    EXPECT_EQ(h.settings.writes, QStringList({"OptSplit=1", "txtPages=12", "txtNewDocs=3",
                                              "OptNewDocName=3", "StartForm=0", "OptOutDir=1",
                                              "CmbNewNameMaskLength=5", "txtFirstWords=7"}));
    EXPECT_EQ(h.quits, 1);
    EXPECT_EQ(h.windows.Unite(), nullptr) << "closing loads nothing";

    // The next start restores them; the free rule and the folder are not kept.
    AppHarness next;
    // Handing the stored values to a second harness imitates a restart, with nothing else carried
    // over.
    next.settings.values = h.settings.values;
    frmSplit& r = next.windows.LoadSplit();
    EXPECT_TRUE(r.OptSplit[1]->isChecked());
    EXPECT_TRUE(r.txtFreeRule->text().isEmpty());
    EXPECT_EQ(r.txtPages->text(), "12");
    EXPECT_EQ(r.txtNewDocs->text(), "3");
    EXPECT_TRUE(r.OptNewDocName[3]->isChecked());
    EXPECT_TRUE(r.OptOutDir[1]->isChecked());
    EXPECT_TRUE(r.txtOutDir->text().isEmpty());
    EXPECT_EQ(r.CmbNewNameMaskLength->currentText(), "7");
    EXPECT_EQ(r.txtFirstWords->text(), "7");
}

// Both windows write StartForm, so the last writer decides which one opens next time. A loaded but
// hidden window writes first and the closed one after it; a window that was never loaded writes
// nothing, as the merge-alone case shows.
TEST(MainWindows, TheClosedWindowWritesLastSoItOpensNextTime) {
    const struct {
        bool startWithMerge;
        bool closeMerge;
        QStringList keys;
        const char* startForm;
    } cases[] = {
        // split visible, merge loaded and hidden
        {false, false, QStringList{"ChkPageBreakNextPage", "StartForm"} + kSplitWrites, "0"},
        // merge visible, split loaded and hidden
        {false, true, kSplitWrites + QStringList{"ChkPageBreakNextPage", "StartForm"}, "1"},
        // merge alone
        {true, true, {"ChkPageBreakNextPage", "StartForm"}, "1"},
    };
    for (const auto& c : cases) {
        AppHarness h;
        if (c.startWithMerge) {
            h.windows.ShowUnite();
        } else {
            h.windows.ShowSplit();
            PickFunction(*h.windows.Split(), MainForm::kMergeFunction);
            // Getting the merge window loaded but hidden takes a switch there and back.
            if (!c.closeMerge) {
                PickFunction(*h.windows.Unite(), MainForm::kSplitFunction);
            }
        }
        // Cleared so that the write differs from the default; this shows that the merge window
        // saves its real state even when it is hidden.
        h.windows.Unite()->ChkPageBreakNextPage->setChecked(false);
        MainForm* visible = c.closeMerge ? static_cast<MainForm*>(h.windows.Unite())
                                         : static_cast<MainForm*>(h.windows.Split());
        ASSERT_TRUE(visible->isVisible());
        visible->close();
        // The whole key sequence is compared, which fixes the order between the two windows as
        // well as within each.
        EXPECT_EQ(KeysOf(h.settings.writes), c.keys);
        EXPECT_TRUE(h.settings.writes.contains("ChkPageBreakNextPage=0"));
        EXPECT_EQ(h.settings.Get("StartForm"), c.startForm);
        EXPECT_EQ(h.quits, 1);
        // Closing one window unloads both, so the checks after it use the harness and not the
        // window pointers.
        EXPECT_EQ(h.windows.Split(), nullptr);
        EXPECT_EQ(h.windows.Unite(), nullptr);
    }
}

TEST(MainWindows, TheHiddenFolderDialogClosesWithTheProgram) {
    AppHarness h;
    h.windows.ShowSplit();
    // Loaded without being shown, the dialog has no close of its own, so closing the split window
    // must remove it.
    filelist::FrmPath::Load(h.windows.Split());
    ASSERT_NE(filelist::FrmPath::Instance(), nullptr);
    h.windows.Split()->close();
    EXPECT_EQ(filelist::FrmPath::Instance(), nullptr);
}

TEST(MainWindows, NoCloseWhileARunIsUnderWayOnlyTheQuestionWhetherToStopIt) {
    AppHarness h;
    h.windows.ShowSplit();
    frmSplit& s = *h.windows.Split();
    // Loaded up front so that a second run can later be started from the merge window.
    h.windows.LoadUnite();
    frmUnite& u = *h.windows.Unite();
    s.SetRunning(true);

    h.messages.answers = {platform::MsgAnswer::No};
    // Close is refused whatever the answer; a yes merely records the request to stop, and the
    // window stays until the run has ended.
    EXPECT_FALSE(s.close());
    EXPECT_FALSE(h.windows.StopRequested());
    h.messages.answers = {platform::MsgAnswer::Yes};
    EXPECT_FALSE(s.close());
    EXPECT_TRUE(h.windows.StopRequested());
    EXPECT_FALSE(s.close()) << "asked once";
    // Three attempts to close but two questions: after a yes the third is refused without asking.
    ASSERT_EQ(h.messages.shown.size(), 2);
    for (const auto& shown : h.messages.shown) {
        EXPECT_EQ(shown.text, "正在拆分，是否停止？");
        EXPECT_EQ(shown.icon, platform::MsgIcon::Question);
        EXPECT_EQ(shown.buttons, platform::MsgButtons::YesNo);
        // No is the default button, so a stray Enter does not stop the run.
        EXPECT_EQ(shown.defaultButton, platform::MsgAnswer::No);
    }
    EXPECT_EQ(h.windows.TakeCloseAfterRun(), nullptr) << "not while the run goes on";
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(h.settings.writes.isEmpty());
    EXPECT_EQ(h.quits, 0);
    s.SetRunning(false);
    // The yes given during the run is handed out once, naming the window to close, and is then
    // used up.
    EXPECT_EQ(h.windows.TakeCloseAfterRun(), &s);
    EXPECT_EQ(h.windows.TakeCloseAfterRun(), nullptr);

    // A new run starts without the old request; the merge window asks about its own run.
    u.SetRunning(true);
    EXPECT_FALSE(h.windows.StopRequested());
    h.messages.answers = {platform::MsgAnswer::No};
    // The split window is the one being closed, but the question names the run under way, which is
    // now a merge.
    EXPECT_FALSE(s.close());
    EXPECT_EQ(h.messages.shown.last().text, "正在合并，是否停止？");
    u.SetRunning(false);
    // The answer was no, so the end of this run leaves no close pending, and an ordinary close
    // works again.
    EXPECT_EQ(h.windows.TakeCloseAfterRun(), nullptr);
    EXPECT_TRUE(s.close());
    EXPECT_EQ(h.quits, 1);
}

TEST(MainWindows, AWindowShownFirstTakesTheOthersPlaceAndOneShownAgainKeepsItsOwn) {
    AppHarness h;
    h.windows.ShowSplit();
    frmSplit& s = *h.windows.Split();
    // Never placed before: centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A few pixels of slack allow for rounding and the window frame.
    EXPECT_LE((s.frameGeometry().center() - screen.center()).manhattanLength(), 8);

    s.move(300, 200);
    PickFunction(s, MainForm::kMergeFunction);
    frmUnite& u = *h.windows.Unite();
    // The merge window has no place of its own yet, so it opens where the split window stood.
    EXPECT_EQ(u.pos(), QPoint(300, 200));

    u.move(40, 60);
    PickFunction(u, MainForm::kSplitFunction);
    // The split window returns to its own place and does not follow the merge window to 40, 60.
    EXPECT_EQ(s.pos(), QPoint(300, 200));
    PickFunction(s, MainForm::kSplitFunction);  // its combo still shows the merge function
    PickFunction(s, MainForm::kMergeFunction);
    // Shown a second time, the merge window keeps the place it was moved to and does not take 300,
    // 200 again.
    EXPECT_EQ(u.pos(), QPoint(40, 60));
}

}  // namespace
}  // namespace tobrane::app
