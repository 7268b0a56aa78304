#include "app/QtFileDialogs.h"
#include "app/QtMessageBox.h"
#include "app/QtTexts.h"
#include "common/BuildConfig.h"

#include "ModalWatch.h"
#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tobrane::app {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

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

// Inspects the message box once it is up, then closes it with the button named.
class OpenBox {
public:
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
            press(*box)->click();
        });
    }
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
    return box.buttons().first();
}

TEST(QtMessageBox, InformationWithTitleLinesAndOneButton) {
    QtMessageBox messages;
    OpenBox box([](QMessageBox& b) { return b.buttons().first(); });
    const MsgAnswer answer = messages.Show("第一行\r\n第二行", MsgIcon::Information);
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(answer, MsgAnswer::Ok);
    EXPECT_EQ(box.title, TOBRANE_APP_TITLE);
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
    ASSERT_TRUE(UseChineseQtTexts());
    QLineEdit box;
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
    }
    EXPECT_TRUE(texts.join('|').contains("粘贴")) << texts.join('|');
}

}  // namespace
}  // namespace tobrane::app
