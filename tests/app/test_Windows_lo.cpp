// The program's own path over real LibreOffice: start-up's server check, and a split and a
// merge of real documents started from the real windows. One server for the whole program.

#include "AppHarness.h"

#include "app/MdlMain.h"
#include "app/frmSplit.h"
#include "app/frmUnite.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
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

// Processes started by this test program, at any depth.
QStringList OurDescendants() {
    QMap<qint64, qint64> parentOf;
    QMap<qint64, QString> nameOf;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok) {
            continue;
        }
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString line = QString::fromLocal8Bit(stat.readAll());
        const qsizetype close = line.lastIndexOf(')');
        const QStringList rest = line.mid(close + 2).split(' ');
        if (rest.size() < 2) {
            continue;
        }
        parentOf[pid] = rest[1].toLongLong();
        nameOf[pid] = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
    }
    QStringList found;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        for (qint64 p = it.value(); p > 1; p = parentOf.value(p, 0)) {
            if (p == getpid()) {
                found << nameOf[it.key()];
                break;
            }
        }
    }
    return found;
}

// The one server of this program; the handles' Quit leaves it running for the next test.
test::SharedLibreOffice* g_server = nullptr;

class ServerEnvironment : public ::testing::Environment {
public:
    // Started before any test points TMP at its own folder: the server's private files live
    // in the system's temporary folder for the whole program.
    void SetUp() override {
        g_server = &server_;
        server_.Create();
        server_.quits = 0;
    }
    void TearDown() override {
        server_.End();
        g_server = nullptr;
        EXPECT_EQ(OurDescendants(), QStringList()) << "no server process outlives the program";
    }

private:
    test::SharedLibreOffice server_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

class ProgramOverLibreOffice : public ::testing::Test {
protected:
    void SetUp() override {
        previousTmp_ = qgetenv("TMP");
        qputenv("TMP", temp.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("TMP", previousTmp_); }
    // Opens the file on the shared server and closes it again: false when it does not load.
    static bool Loads(const QString& path) {
        try {
            auto doc = g_server->Shared().Documents().Open(path, true);
            doc->Close(false);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    test::TempTree tree;
    test::TempTree temp;
    test::MessageBoxDouble messages;
    test::FileDialogsDouble dialogs;
    test::FolderBrowserDouble folders;
    test::UrlOpenerDouble urls;
    test::RecordingStore settings;
    AppServices services{messages, dialogs, folders, urls, settings, *g_server};
    MainWindows windows{services, {}};

private:
    QByteArray previousTmp_;
};

TEST_F(ProgramOverLibreOffice, StartUpFindsTheServerAndItIsNotWps) {
    windows.SetServer(automation::ServerKind::Wps);
    ASSERT_TRUE(MdlMain::Main(windows)) << g_server->LastError().toStdString();
    EXPECT_EQ(windows.Server(), automation::ServerKind::Word);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(g_server->quits, 1);
    ASSERT_NE(windows.Split(), nullptr);
    EXPECT_TRUE(windows.Split()->isVisible());
}

TEST_F(ProgramOverLibreOffice, SplitRealDocumentFromTheWindow) {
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
