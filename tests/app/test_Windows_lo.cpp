// The program's own path over real LibreOffice: start-up's server check, and a split and a
// merge of real documents started from the real windows. One server for the whole program.

#include "AppHarness.h"

#include "app/MdlMain.h"
#include "app/frmSplit.h"
#include "app/frmUnite.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "support/PrivateTemp.h"
#include "support/SharedLibreOffice.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tobrane::app {
namespace {

const auto* const kServer =
    ::testing::AddGlobalTestEnvironment(new test::SharedLibreOfficeEnvironment);

test::SharedLibreOffice& Server() {
    return *test::SharedLibreOfficeEnvironment::Server();
}

class ProgramOverLibreOffice : public ::testing::Test {
protected:
    // Every server the runs ask for is a handle on the one server of the program: several of
    // them would call it from several threads at once.
    ProgramOverLibreOffice() { settings.Set(QStringLiteral("Servers"), QStringLiteral("1")); }

    // Opens the file on the shared server and closes it again: false when it does not load.
    static bool Loads(const QString& path) {
        try {
            auto doc = Server().Shared().Documents().Open(path, true);
            doc->Close(false);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    test::TempTree tree;
    test::PrivateTemp temp;
    test::MessageBoxDouble messages;
    test::FileDialogsDouble dialogs;
    test::FolderBrowserDouble folders;
    test::UrlOpenerDouble urls;
    test::RecordingStore settings;
    AppServices services{messages, dialogs, folders, urls, settings, Server()};
    MainWindows windows{services, {}};
};

TEST_F(ProgramOverLibreOffice, StartUpFindsTheServerAndItIsNotWps) {
    windows.SetServer(automation::ServerKind::Wps);
    ASSERT_TRUE(MdlMain::Main(windows)) << Server().LastError().toStdString();
    EXPECT_EQ(windows.Server(), automation::ServerKind::Word);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(Server().quits, 1);
    ASSERT_NE(windows.Split(), nullptr);
    EXPECT_TRUE(windows.Split()->isVisible());
}

TEST_F(ProgramOverLibreOffice, SplitRealDocumentFromTheWindow) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    const QString source = tree.copyIn(
        test::CorpusFile("hyperspot__test_file_two_pages_international.docx"), "国际 文档.docx");
    windows.ShowSplit();
    frmSplit& s = *windows.Split();
    dialogs.openAnswers = {{source}};
    s.CmdFile[0]->click();
    QTest::keyClicks(s.txtPages, "1");
    s.CmdOp->click();

    EXPECT_EQ(messages.texts(), QStringList{"文档分拆完成！"});
    for (const char* part : {"国际 文档1.docx", "国际 文档2.docx"}) {
        const QString path = tree.file(QString::fromUtf8(part));
        ASSERT_TRUE(QFileInfo::exists(path)) << part;
        EXPECT_TRUE(Loads(path)) << part;
    }
    EXPECT_FALSE(QFileInfo::exists(tree.file("国际 文档3.docx")));
    EXPECT_TRUE(s.CmdOp->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ProgramOverLibreOffice, MergeRealDocumentsFromTheWindow) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    const QString one = tree.copyIn(test::CorpusFile("mammoth__footnotes.docx"), "one.docx");
    const QString two =
        tree.copyIn(test::CorpusFile("docxcompose__next_page_section_break.docx"), "two.docx");
    windows.ShowUnite();
    frmUnite& u = *windows.Unite();
    dialogs.openAnswers = {{one, two}};
    u.CmdFile[0]->click();
    dialogs.saveAnswers = {tree.file("合并.docx")};
    u.CmdUnitedFile->click();
    u.CmdOp->click();

    EXPECT_EQ(messages.texts(), QStringList{"文档合并完成！"});
    ASSERT_TRUE(QFileInfo::exists(tree.file("合并.docx")));
    EXPECT_TRUE(Loads(tree.file("合并.docx")));
    EXPECT_TRUE(u.CmdOp->isEnabled());
    EXPECT_TRUE(u.ChkPageBreakNextPage->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace tobrane::app
