/*
 * Checks the about box on its own, for its texts and its two links, and then as the merge window
 * opens it. The second test fills the merge window first, closes the box from inside a callback,
 * and compares the window afterwards. The doubles record opened links and setting writes, so a
 * test can check that these happened or did not.
 */
#include "AppHarness.h"
#include "ModalWatch.h"

#include "app/ShowAbout.h"
#include "app/frmAbout.h"
#include "app/frmUnite.h"
#include "common/BuildConfig.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tobrane::app {
namespace {

TEST(AboutBox, TitleVersionAndLinks) {
    test::UrlOpenerDouble urls;
    frmAbout about(nullptr, urls);
    EXPECT_EQ(about.windowTitle(), TOBRANE_APP_TITLE);
    EXPECT_EQ(about.lblVersion->text(), QString(TOBRANE_APP_TITLE) + "1.76");
    EXPECT_EQ(about.lblPage->text(), QString("主页：") + TOBRANE_HOMEPAGE);
    EXPECT_EQ(about.Label1->text(), QString("技术支持：") + TOBRANE_SUPPORT_MAIL);
    EXPECT_EQ(about.CmdOK->text(), "确定");
    EXPECT_FALSE(about.Image1->pixmap().isNull());

    QTest::mouseClick(about.lblPage, Qt::LeftButton);
    QTest::mouseClick(about.Label1, Qt::LeftButton);
    EXPECT_EQ(urls.opened,
              QStringList({TOBRANE_HOMEPAGE, QString("mailto:") + TOBRANE_SUPPORT_MAIL}));
}

TEST(AboutBox, ModalOverTheWholeProgramAndBackToTheWindowUnchanged) {
    test::AppHarness h;
    h.windows.ShowUnite();
    frmUnite& u = *h.windows.Unite();
    u.LstFiles->addItem("/a/b.docx");
    u.txtUnitedFile->setText("/out.docx");
    h.windows.LoadSplit();  // loaded and hidden

    bool seen = false;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* parent = nullptr;
    // Set up before the click, because the click does not return while the box is open: the
    // callback has to press CmdOK or the test would hang. It copies out what it saw, so the checks
    // below need not touch the box again.
    test::WhenModalOpens([&](QWidget& modal) {
        auto* about = qobject_cast<frmAbout*>(&modal);
        if (!about) {
            return;
        }
        seen = true;
        modality = about->windowModality();
        parent = about->parentWidget();
        about->CmdOK->click();
    });
    u.CmdAbout->click();  // returns when the box is closed
    ASSERT_TRUE(seen);
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_EQ(parent, &u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(u.isVisible());
    EXPECT_EQ(u.LstFiles->count(), 1);
    EXPECT_EQ(u.txtUnitedFile->text(), "/out.docx");
    EXPECT_TRUE(h.urls.opened.isEmpty());
    EXPECT_TRUE(h.settings.writes.isEmpty());
}

}  // namespace
}  // namespace tobrane::app
