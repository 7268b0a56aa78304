/*
 * Checks the Qt-backed services on real widgets: filter texts, file and folder dialogs, message
 * boxes and the Chinese texts. The dialogs under test return at once, so the test finds the open
 * one among the top-level widgets and answers it in line. A message box holds its caller inside
 * Show, so a watcher has to be armed beforehand to look at the box and press a button from within
 * that call.
 */
#include "app/QtFileDialogs.h"
#include "app/QtFolderBrowser.h"
#include "app/QtMessageBox.h"
#include "app/QtTexts.h"
#include "common/BuildConfig.h"

#include "ModalWatch.h"
#include "support/QtPrinters.h"
#include "support/TempTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace tobrane::app {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

// Label and pattern alternate between the bars. Semicolons become spaces, "*.*" becomes "*", and
// pairs are joined with ";;". Stray blanks and a trailing semicolon vanish, so "*.a; *.b;" gives
// "*.a *.b".
TEST(QtFileFilter, WindowsFiltersInQtForm) {
    const struct {
        const char* windows;
        const char* qt;
    } cases[] = {
        {"Word文档(*.doc;*.docx)|*.doc;*.docx", "Word文档(*.doc;*.docx) (*.doc *.docx)"},
        {"合并到新文档(*.docx;*.doc)|*.docx;*.doc", "合并到新文档(*.docx;*.doc) (*.docx *.doc)"},
        {"Text|*.txt|All|*.*", "Text (*.txt);;All (*.*)"},
        {"One|*.a; *.b;", "One (*.a *.b)"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QtFileFilter(QString::fromUtf8(c.windows)), QString::fromUtf8(c.qt)) << c.windows;
    }
}

// The dialogs asked without a wait return at once with the dialog up and modal over the whole
// program; its answer arrives when it is left.
TEST(QtDialogsWithoutAWait, ReturnAtOnceAndAnswerWhenLeft) {
    test::TempTree tree;
    const QString file = tree.write("a.docx");
    QtFileDialogs dialogs;
    QtFolderBrowser folders;
    const auto openDialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                return d;
            }
        }
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
        return static_cast<QFileDialog*>(nullptr);
    };

    // An optional tells a callback that has not run yet from one that ran with an empty answer.
    std::optional<QStringList> opened;
    dialogs.OpenFileNamesThen("新增", "Word文档(*.doc;*.docx)|*.doc;*.docx",
                              [&](const QStringList& files) { opened = files; });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(opened.has_value());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    dialog->selectFile(file);
    // accept is protected in QFileDialog but public in QDialog; the call through the base still
    // reaches the override.
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(opened, QStringList{file});

    std::optional<QString> saved;
    dialogs.SaveFileNameThen("", "", [&](const QString& path) { saved = path; });
    // The dialog accepted before is hidden by now, so the search finds the new one.
    ASSERT_NE(dialog = openDialog(), nullptr);
    dialog->reject();
    // Cancelling still calls back, with an empty path.
    EXPECT_EQ(saved, QString());

    std::optional<QString> folder;
    folders.BrowseForFolderThen("请选择一个文件夹", [&](const QString& f) { folder = f; });
    ASSERT_NE(dialog = openDialog(), nullptr);
    EXPECT_EQ(dialog->windowTitle(), "请选择一个文件夹");
    dialog->selectFile(tree.path());
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(folder, tree.path());
    // No event loop runs here, so deletions put off with deleteLater have to be carried out by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openDialog(), nullptr);
}

// Inspects the message box once it is up, then closes it with the button named.
class OpenBox {
public:
    // Only arms the watcher, so it must be constructed before Show is called. The callback keeps
    // this pointer, so the object must also outlive that call.
    explicit OpenBox(std::function<QAbstractButton*(QMessageBox&)> press) {
        test::WhenModalOpens([this, press](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            if (!box) {
                return;
            }
            seen = true;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons()) {
                buttons << b->text();
            }
            if (auto* d = box->defaultButton()) {
                defaultText = d->text();
            }
            // Comes last because the click ends Show, and the box need not exist after that;
            // everything the test checks has been copied by then.
            press(*box)->click();
        });
    }
    // Stays false if no message box opened, so tests check it before relying on the other fields.
    bool seen = false;
    QString title, text, defaultText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

QAbstractButton* ButtonWithText(QMessageBox& box, const QString& text) {
    for (QAbstractButton* b : box.buttons()) {
        if (b->text() == text) {
            return b;
        }
    }
    // With no matching label the first button is used, so the box still closes and Show does not
    // wait forever.
    return box.buttons().first();
}

TEST(QtMessageBox, InformationWithTitleLinesAndOneButton) {
    QtMessageBox messages;
    OpenBox box([](QMessageBox& b) { return b.buttons().first(); });
    const MsgAnswer answer = messages.Show("第一行\r\n第二行", MsgIcon::Information);
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(answer, MsgAnswer::Ok);
    EXPECT_EQ(box.title, TOBRANE_APP_TITLE);
    // The Windows line ending in the message reaches the box as a single "\n".
    EXPECT_EQ(box.text, "第一行\n第二行");
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.buttons, QStringList{"确定"});
}

TEST(QtMessageBox, QuestionAnswersTheButtonPressedWithTheDefaultAsked) {
    const struct {
        MsgAnswer defaultButton;
        const char* press;
        MsgAnswer answer;
        const char* defaultText;
    } cases[] = {
        {MsgAnswer::Yes, "否(&N)", MsgAnswer::No, "是(&Y)"},
        {MsgAnswer::No, "是(&Y)", MsgAnswer::Yes, "否(&N)"},
    };
    for (const auto& c : cases) {
        QtMessageBox messages;
        const QString press = QString::fromUtf8(c.press);
        OpenBox box([press](QMessageBox& b) { return ButtonWithText(b, press); });
        EXPECT_EQ(messages.Show("确定吗？", MsgIcon::Question, MsgButtons::YesNo, c.defaultButton),
                  c.answer);
        ASSERT_TRUE(box.seen);
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.defaultText, QString::fromUtf8(c.defaultText));
        EXPECT_EQ(box.buttons.size(), 2);
    }
}

TEST(QtMessageBox, ExclamationShowsTheWarningIcon) {
    QtMessageBox messages;
    OpenBox box([](QMessageBox& b) { return b.buttons().first(); });
    messages.Show("太长", MsgIcon::Exclamation);
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.icon, QMessageBox::Warning);
}

TEST(QtTexts, TextBoxMenuInChinese) {
    // Has to come before the menu is made, because its labels are translated when it is created.
    ASSERT_TRUE(UseChineseQtTexts());
    QLineEdit box;
    // The caller owns the menu that createStandardContextMenu returns.
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
    }
    EXPECT_TRUE(texts.join('|').contains("粘贴")) << texts.join('|');
}

}  // namespace
}  // namespace tobrane::app
