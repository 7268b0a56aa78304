// The checks before a split run: messages, icons, focus, and that a refused run creates no
// server and touches nothing.

#include "split/RunSplit.h"

#include "SplitWindowDouble.h"
#include "support/TempTree.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tobrane::split {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using test::SplitWindowDouble;
using tobrane::test::TempTree;

class NoServer : public automation::ApplicationFactory {
public:
    std::unique_ptr<automation::Application> Create() override {
        ++created;
        return nullptr;
    }
    int created = 0;
};

struct Refusal {
    const char* name;
    std::function<void(SplitWindowDouble&)> setUp;
    QString message;  // empty: no message at all
    MsgIcon icon;
    std::optional<SplitControl> focus;
};

TEST(RunSplitChecks, EachRefusalWithItsMessageIconAndFocus) {
    TempTree tree;
    const QString doc = tree.write("a.docx");
    const Refusal cases[] = {
        {"empty batch", [](SplitWindowDouble& w) { w.files.clear(); }, "没有需要拆分的文档！",
         MsgIcon::Information, std::nullopt},
        {"empty batch before a bad count",
         [](SplitWindowDouble& w) {
             w.files.clear();
             w.pages = "";
         },
         "没有需要拆分的文档！", MsgIcon::Information, std::nullopt},
        {"no pages", [](SplitWindowDouble& w) { w.pages = "  "; }, "请输入每几页分拆为一个新文件？",
         MsgIcon::Question, SplitControl::TxtPages},
        {"pages not a number", [](SplitWindowDouble& w) { w.pages = "3a"; },
         "请输入每几页分拆为一个新文件？", MsgIcon::Question, SplitControl::TxtPages},
        {"pages too large", [](SplitWindowDouble& w) { w.pages = "4294967296"; },
         "请输入每几页分拆为一个新文件？", MsgIcon::Question, SplitControl::TxtPages},
        {"pages zero", [](SplitWindowDouble& w) { w.pages = "0"; }, "", MsgIcon::Information,
         std::nullopt},
        {"no part count",
         [](SplitWindowDouble& w) {
             w.splitMode = SplitMode::EqualParts;
             w.newDocs = "";
         },
         "请输入分拆为几个新文件？", MsgIcon::Question, SplitControl::TxtNewDocs},
        {"part count zero",
         [](SplitWindowDouble& w) {
             w.splitMode = SplitMode::EqualParts;
             w.newDocs = "00";
         },
         "", MsgIcon::Information, std::nullopt},
        {"no rule",
         [](SplitWindowDouble& w) {
             w.splitMode = SplitMode::FreeRule;
             w.freeRule = " ";
         },
         "请输入分拆分规则！", MsgIcon::Question, SplitControl::TxtFreeRule},
        {"bad rule",
         [](SplitWindowDouble& w) {
             w.splitMode = SplitMode::FreeRule;
             w.freeRule = "-5,5-";
         },
         "拆分规则输入错误！", MsgIcon::Information, SplitControl::TxtFreeRule},
        {"rule with too large pages",
         [](SplitWindowDouble& w) {
             w.splitMode = SplitMode::FreeRule;
             w.freeRule = "1-9999999999";
         },
         "拆分规则输入错误！", MsgIcon::Information, SplitControl::TxtFreeRule},
        {"first characters zero",
         [](SplitWindowDouble& w) {
             w.nameRule = NameRule::FirstWords;
             w.firstWords = "0";
         },
         "新文件名不能为空！", MsgIcon::Information, SplitControl::TxtFirstWords},
        {"first characters empty",
         [](SplitWindowDouble& w) {
             w.nameRule = NameRule::FirstWords;
             w.firstWords = "";
         },
         "新文件名不能为空！", MsgIcon::Information, SplitControl::TxtFirstWords},
        {"first characters not a number",
         [](SplitWindowDouble& w) {
             w.nameRule = NameRule::FirstWords;
             w.firstWords = "x";
         },
         "新文件名不能为空！", MsgIcon::Information, SplitControl::TxtFirstWords},
        {"count checked before the first characters",
         [](SplitWindowDouble& w) {
             w.pages = "";
             w.nameRule = NameRule::FirstWords;
             w.firstWords = "0";
         },
         "请输入每几页分拆为一个新文件？", MsgIcon::Question, SplitControl::TxtPages},
    };
    for (const Refusal& c : cases) {
        SplitWindowDouble window;
        window.files = {doc};
        c.setUp(window);
        NoServer factory;
        const RunResult result = RunSplit(window, factory, automation::ServerKind::Word);
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(result.started);
        EXPECT_EQ(factory.created, 0);
        EXPECT_TRUE(window.running.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(window.messages.shown.isEmpty());
        } else {
            ASSERT_EQ(window.messages.shown.size(), 1);
            EXPECT_EQ(window.messages.shown[0].text, c.message);
            EXPECT_EQ(window.messages.shown[0].icon, c.icon);
            EXPECT_EQ(window.messages.shown[0].buttons, MsgButtons::Ok);
        }
        if (c.focus) {
            ASSERT_EQ(window.focused.size(), 1);
            EXPECT_EQ(window.focused[0].control, *c.focus);
        } else {
            EXPECT_TRUE(window.focused.isEmpty());
        }
    }
}

TEST(RunSplitChecks, EmptyOutputFolderOpensTheBrowser) {
    SplitWindowDouble window;
    window.files = {"/nowhere/a.docx"};
    window.outputFolder = OutputFolder::Chosen;
    window.outDir = "   ";
    NoServer factory;
    EXPECT_FALSE(RunSplit(window, factory, automation::ServerKind::Word).started);
    EXPECT_EQ(window.messages.texts(), QStringList{"请输入新文档输出文件夹！"});
    EXPECT_EQ(window.messages.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(window.browsed, 1);
    EXPECT_EQ(factory.created, 0);
}

TEST(RunSplitChecks, OutputFolderGetsItsSeparatorWhetherTheRunStartsOrNot) {
    TempTree tree;
    const QString out = tree.mkdir("out");
    SplitWindowDouble window;
    window.files = {tree.write("a.docx")};
    window.outputFolder = OutputFolder::Chosen;
    window.outDir = out;
    window.pages = "0";  // ends the click without a message
    NoServer factory;
    EXPECT_FALSE(RunSplit(window, factory, automation::ServerKind::Word).started);
    EXPECT_EQ(window.outDir, out + "/");
}

TEST(RunSplitChecks, MissingOutputFolderDeclinedKeepsFocusWithTextSelected) {
    TempTree tree;
    SplitWindowDouble window;
    window.files = {tree.write("a.docx")};
    window.outputFolder = OutputFolder::Chosen;
    window.outDir = tree.file("new");
    window.messages.answers = {MsgAnswer::No};
    NoServer factory;
    EXPECT_FALSE(RunSplit(window, factory, automation::ServerKind::Word).started);
    ASSERT_EQ(window.messages.shown.size(), 1);
    EXPECT_EQ(window.messages.shown[0].text, "输出目录不存在，是否创建新目录？");
    EXPECT_EQ(window.messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(window.messages.shown[0].buttons, MsgButtons::YesNo);
    ASSERT_EQ(window.focused.size(), 1);
    EXPECT_EQ(window.focused[0].control, SplitControl::TxtOutDir);
    EXPECT_TRUE(window.focused[0].selectAll);
    EXPECT_FALSE(QFileInfo::exists(tree.file("new")));
    EXPECT_EQ(factory.created, 0);
}

TEST(RunSplitChecks, MissingOutputFolderAcceptedIsCreatedAndStaysAfterALaterRefusal) {
    TempTree tree;
    SplitWindowDouble window;
    window.files = {tree.write("a.docx")};
    window.outputFolder = OutputFolder::Chosen;
    window.outDir = tree.file("new");
    window.pages = "";
    NoServer factory;
    EXPECT_FALSE(RunSplit(window, factory, automation::ServerKind::Word).started);
    EXPECT_TRUE(QFileInfo(tree.file("new")).isDir());
    EXPECT_EQ(window.messages.texts(),
              (QStringList{"输出目录不存在，是否创建新目录？", "请输入每几页分拆为一个新文件？"}));
}

TEST(RunSplitChecks, FolderThatCannotBeCreatedIsNamedAndTheRunDoesNotStart) {
    TempTree tree;
    SplitWindowDouble window;
    window.files = {tree.write("a.docx")};
    window.outputFolder = OutputFolder::Chosen;
    window.outDir = tree.file("missing-parent/new/");
    NoServer factory;
    EXPECT_FALSE(RunSplit(window, factory, automation::ServerKind::Word).started);
    ASSERT_EQ(window.messages.shown.size(), 2);
    EXPECT_EQ(window.messages.shown[1].text,
              "无法创建输出目录：" + tree.file("missing-parent/new/"));
    EXPECT_FALSE(QFileInfo::exists(tree.file("missing-parent")));
    ASSERT_EQ(window.focused.size(), 1);
    EXPECT_EQ(window.focused[0].control, SplitControl::TxtOutDir);
    EXPECT_EQ(factory.created, 0);
}

TEST(RunSplitChecks, OutputFolderThatIsAFileIsNamedAsSuch) {
    TempTree tree;
    const QString file = tree.write("not-a-folder", "kept");
    ASSERT_TRUE(QFile::link(tree.file("gone"), tree.file("dangling")));
    for (const QString& name : {file, tree.file("dangling")}) {
        for (const QString& typed : {name, name + "/"}) {
            SCOPED_TRACE(typed.toStdString());
            SplitWindowDouble window;
            window.files = {tree.write("a.docx")};
            window.outputFolder = OutputFolder::Chosen;
            window.outDir = typed;
            window.messages.answers = {MsgAnswer::Yes};
            NoServer factory;
            EXPECT_FALSE(RunSplit(window, factory, automation::ServerKind::Word).started);
            EXPECT_EQ(window.messages.texts(), QStringList{"输出目录不是文件夹：" + name});
            ASSERT_EQ(window.focused.size(), 1);
            EXPECT_EQ(window.focused[0].control, SplitControl::TxtOutDir);
            EXPECT_TRUE(window.focused[0].selectAll);
            EXPECT_EQ(factory.created, 0);
        }
    }
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
}

TEST(RunSplitChecks, NoServerFailsEveryDocumentInsteadOfAnnouncingSuccess) {
    TempTree tree;
    SplitWindowDouble window;
    window.files = {tree.write("a.docx"), tree.write("b.doc")};
    NoServer factory;
    const RunResult result = RunSplit(window, factory, automation::ServerKind::Word);
    EXPECT_TRUE(result.started);
    ASSERT_EQ(result.failures.size(), 2);
    EXPECT_TRUE(result.failures[0].startsWith(window.files[0]));
    EXPECT_EQ(window.running, (QList<bool>{true, false}));
    EXPECT_EQ(window.steps.last(), "");
    ASSERT_EQ(window.messages.shown.size(), 1);
    EXPECT_TRUE(window.messages.shown[0].text.startsWith("文档分拆完成！\r\n"));
    for (const QString& line : result.failures) {
        EXPECT_TRUE(window.messages.shown[0].text.contains(line));
    }
}

}  // namespace
}  // namespace tobrane::split
