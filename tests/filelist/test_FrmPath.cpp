/*
 * Tests CmdFile_Click with index 1, which opens the FrmPath dialog and adds the documents of the
 * chosen folder, and clsGetPath, which asks a folder browser for a path. AddFolder blocks while
 * the dialog is open, so a test first queues an action with WhenShown; the dialog's modal loop
 * runs it, and a click in it ends the dialog. FrmPath has a single instance, which keeps the typed
 * values after OK and is gone after a cancel.
 */
#include "filelist/FileListCommands.h"
#include "filelist/FrmPath.h"
#include "filelist/StringBatchList.h"
#include "filelist/clsGetPath.h"
#include "support/DialogDoubles.h"
#include "support/MessageBoxDouble.h"
#include "support/TempTree.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tobrane::filelist {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Acts on the dialog once its modal loop runs; whatever the action does, the loop is left, so
// a test can fail but never hang.
void WhenShown(std::function<void(FrmPath&)> act) {
    // The action is copied into the timer's function, as WhenShown has returned before the timer
    // fires.
    QTimer::singleShot(0, [act] {
        FrmPath* dialog = FrmPath::Instance();
        if (!dialog || !dialog->isVisible()) {
            ADD_FAILURE() << "FrmPath is not shown";
            return;
        }
        act(*dialog);
        // Fetched again through Instance, because the action may have destroyed the dialog.
        if (FrmPath::Instance() && FrmPath::Instance()->isVisible()) {
            ADD_FAILURE() << "FrmPath still shown";
            FrmPath::Instance()->done(QDialog::Rejected);
        }
    });
}

void Type(FrmPath& dialog, const QString& folder, bool subdirs) {
    dialog.txtFolder->setText(folder);
    dialog.ChkSubdir->setChecked(subdirs);
}

class FrmPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.write("a.doc");
        tree.write("B.DOCX");
        tree.write("~$a.doc");
        tree.write("c.rtf");
        tree.write("notes.doc.bak");
        tree.write("sub/s.doc");
        root = tree.path() + "/";
    }
    // Without this the instance could carry its folder and tick into the next test. It runs before
    // the fixture's members are destroyed, while window, the dialog's parent, still exists.
    void TearDown() override { FrmPath::Unload(); }

    // Returns once the dialog has been left and the scan is over, so WhenShown has to be called
    // before it.
    void AddFolder(StringBatchList& list) { CmdFile_Click(1, ListKind::Split, list, services); }

    test::TempTree tree;
    QString root;
    QWidget window;
    test::FileDialogsDouble dialogs;
    test::FolderBrowserDouble folders;
    test::MessageBoxDouble messages;
    CommonDialogState commonDialog;
    FileListServices services{dialogs, folders, messages, commonDialog, &window};
};

TEST_F(FrmPathTest, OkAddsAndKeepsTheValuesForTheNextUse) {
    StringBatchList list;
    WhenShown([this](FrmPath& d) {
        Type(d, tree.path(), false);
        d.CmdOK->click();
    });
    AddFolder(list);
    EXPECT_THAT(list.entries, ElementsAre(root + "a.doc", root + "B.DOCX"));

    // Empty until the action runs, so an action that never ran fails the comparisons below instead
    // of matching a default.
    std::optional<QString> shownFolder;
    std::optional<bool> shownSubdirs;
    WhenShown([&](FrmPath& d) {
        shownFolder = d.txtFolder->text();
        shownSubdirs = d.ChkSubdir->isChecked();
        d.ChkSubdir->setChecked(true);
        d.CmdOK->click();
    });
    list.entries.clear();
    AddFolder(list);
    EXPECT_EQ(shownFolder, tree.path());  // as typed: the separator goes to a copy
    EXPECT_EQ(shownSubdirs, false);
    EXPECT_THAT(list.entries, ElementsAre(root + "a.doc", root + "B.DOCX", root + "sub/s.doc"));
    EXPECT_THAT(messages.shown, IsEmpty());
}

// Each way of leaving gets three uses of the dialog: one ended with OK that adds three documents,
// one left by the button or the close box, and one that finds no folder and no tick. The values
// are forgotten because the instance itself is gone.
TEST_F(FrmPathTest, CancelAndTheCloseBoxAddNothingAndForgetTheValues) {
    const std::function<void(FrmPath&)> leave[] = {
        [](FrmPath& d) { d.CmdCancel->click(); },
        [](FrmPath& d) { d.close(); },
    };
    for (const auto& how : leave) {
        // A first use left with OK, so that there is something to forget.
        WhenShown([this](FrmPath& d) {
            Type(d, tree.path(), true);
            d.CmdOK->click();
        });
        StringBatchList list;
        AddFolder(list);
        ASSERT_EQ(list.entries.size(), 3);

        list.entries.clear();
        WhenShown([&](FrmPath& d) {
            Type(d, tree.path(), true);
            how(d);
        });
        AddFolder(list);
        EXPECT_THAT(list.entries, IsEmpty());
        EXPECT_EQ(FrmPath::Instance(), nullptr);

        std::optional<QString> shownFolder;
        std::optional<bool> shownSubdirs;
        WhenShown([&](FrmPath& d) {
            shownFolder = d.txtFolder->text();
            shownSubdirs = d.ChkSubdir->isChecked();
            d.CmdOK->click();
        });
        AddFolder(list);
        EXPECT_EQ(shownFolder, "");
        EXPECT_EQ(shownSubdirs, false);
        EXPECT_THAT(list.entries, IsEmpty());
    }
}

// A null overrideCursor means that no cursor is left on Qt's stack, so an hourglass has been taken
// back even when there was nothing to scan.
TEST_F(FrmPathTest, BlankOrMissingFolderAddsNothingAndRestoresTheCursor) {
    for (const QString& folder : {QStringLiteral("   "), tree.file("nowhere")}) {
        for (const bool subdirs : {false, true}) {
            StringBatchList list;
            WhenShown([&](FrmPath& d) {
                Type(d, folder, subdirs);
                d.CmdOK->click();
            });
            AddFolder(list);
            EXPECT_THAT(list.entries, IsEmpty()) << folder;
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << folder;
            EXPECT_THAT(messages.shown, IsEmpty());
        }
    }
}

TEST_F(FrmPathTest, HourglassDuringTheScan) {
    std::optional<Qt::CursorShape> during;
    WhenShown([&](FrmPath& d) {
        // Subfolders are on because the recursive scan processes pending events, which the timer
        // below depends on.
        Type(d, tree.path(), true);
        d.CmdOK->click();
        // Runs at the scan's first processing of events, after the dialog has gone.
        QTimer::singleShot(0, [&during] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            // The arrow records that the timer ran with no hourglass set; an empty value would
            // mean that it never ran.
            during = cursor ? cursor->shape() : Qt::ArrowCursor;
        });
    });
    StringBatchList list;
    AddFolder(list);
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FrmPathTest, BrowseButtonFillsTheFolderAndACancelledBrowseEmptiesIt) {
    // One answer for each click on CmdFolder. The null string plays a cancelled browse, which
    // wipes the path that the first browse filled in.
    folders.answers = {tree.path(), QString()};
    std::optional<QString> afterBrowse, afterCancelledBrowse;
    WhenShown([&](FrmPath& d) {
        d.txtFolder->setText("/typed");
        d.CmdFolder->click();
        afterBrowse = d.txtFolder->text();
        d.CmdFolder->click();
        afterCancelledBrowse = d.txtFolder->text();
        d.CmdOK->click();
    });
    StringBatchList list;
    AddFolder(list);
    EXPECT_EQ(afterBrowse, tree.path());
    EXPECT_EQ(afterCancelledBrowse, "");
    EXPECT_THAT(folders.captions, ElementsAre("请选择一个文件夹", "请选择一个文件夹"));
    EXPECT_THAT(list.entries, IsEmpty());
}

TEST_F(FrmPathTest, ControlsAndTheirPlaces) {
    FrmPath* d = FrmPath::Load(&window);
    // Shown without a modal loop, so that the layout has placed the controls before their
    // positions are compared.
    d->show();
    EXPECT_EQ(d->objectName(), "FrmPath");
    EXPECT_EQ(d->windowTitle(), "选择目录：");
    EXPECT_EQ(d->Frame1->title(), "");
    EXPECT_EQ(d->Label1->text(), "添加文档的目录：");
    EXPECT_EQ(d->txtFolder->text(), "");
    EXPECT_EQ(d->CmdFolder->text(), "");
    EXPECT_FALSE(d->CmdFolder->icon().isNull());
    EXPECT_EQ(d->ChkSubdir->text(), "包括该目录子目录中的文档");
    EXPECT_FALSE(d->ChkSubdir->isChecked());
    EXPECT_EQ(d->CmdCancel->text(), "取消");
    EXPECT_EQ(d->CmdOK->text(), "确定");
    for (QWidget* inside :
         {static_cast<QWidget*>(d->Label1), static_cast<QWidget*>(d->txtFolder),
          static_cast<QWidget*>(d->CmdFolder), static_cast<QWidget*>(d->ChkSubdir)}) {
        EXPECT_EQ(inside->parentWidget(), d->Frame1) << inside->objectName().toStdString();
    }
    // x + width - 1 is the last pixel column of the text box, so the button has to start to the
    // right of it without overlap.
    EXPECT_GT(d->CmdFolder->x(), d->txtFolder->x() + d->txtFolder->width() - 1);
    EXPECT_GT(d->ChkSubdir->y(), d->txtFolder->y());
    EXPECT_GT(d->CmdCancel->y(), d->Frame1->y() + d->Frame1->height() - 1);
    EXPECT_LT(d->CmdCancel->x(), d->CmdOK->x());
    d->hide();
}

// Load hands back the existing dialog and moves it under the window it is given. A QWidget deletes
// its children, so the dialog goes when other leaves its scope, and Instance has to turn null
// rather than point to a deleted object.
TEST_F(FrmPathTest, OneInstanceThatGoesWithItsWindow) {
    FrmPath* first = FrmPath::Load(&window);
    EXPECT_EQ(FrmPath::Load(&window), first);
    EXPECT_EQ(first->parentWidget(), &window);
    {
        QWidget other;
        EXPECT_EQ(FrmPath::Load(&other), first);  // the other window's use moves it there
        EXPECT_EQ(first->parentWidget(), &other);
        // Giving a widget a new parent can clear its window flag, which would make the dialog a
        // control inside other.
        EXPECT_TRUE(first->isWindow());
    }
    EXPECT_EQ(FrmPath::Instance(), nullptr);
}

TEST(clsGetPathTest, CaptionDefaultAndCancelledBrowse) {
    // An empty caption gives way to the default text. An empty answer still replaces /before, and
    // an answer is cut at a null character: /a, null, junk gives /a.
    struct Case {
        QString caption;
        QString answer;
        QString askedCaption;
        QString folder;
    } cases[] = {
        {"", "/home/u", "Select a Folder...", "/home/u"},
        {"请选择一个文件夹", "", "请选择一个文件夹", ""},
        {"pick", QString("/a") + QChar(0) + "junk", "pick", "/a"},
    };
    for (const Case& c : cases) {
        test::FolderBrowserDouble browser;
        browser.answers = {c.answer};
        clsGetPath getPath(browser);
        getPath.SetFolder("/before");
        getPath.SetCaption(c.caption);
        getPath.GetFolder();
        EXPECT_THAT(browser.captions, ElementsAre(c.askedCaption));
        EXPECT_EQ(getPath.Folder().toString(), c.folder);
    }
}

}  // namespace
}  // namespace tobrane::filelist
