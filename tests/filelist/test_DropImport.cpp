/*
 * Checks what LstFilesWidget does with files dragged onto it, and which paths AcceptsDroppedPath
 * lets through for the two list kinds. The fixture writes a small tree of documents, near misses
 * and folders; helpers wrap its paths as file URLs, send a drag enter and a drop to the widget,
 * and read back the rows and the event's answer. The last test asks the path rule directly,
 * without widget or events.
 */
#include "filelist/DropImport.h"
#include "filelist/LstFilesWidget.h"
#include "support/TempTree.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace tobrane::filelist {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

QStringList Entries(const QListWidget& widget) {
    QStringList out;
    for (int i = 0; i < widget.count(); ++i) {
        out << widget.item(i)->text();
    }
    return out;
}

// Packs the paths as file URLs. The caller keeps the result alive until the drop is done, because
// Qt's drag events hold just a pointer to it.
std::unique_ptr<QMimeData> FilesData(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    data->setUrls(urls);
    return data;
}

struct DropResult {
    bool accepted;
    Qt::DropAction action;
};

// Delivers a drag and its drop where real ones arrive: on the list's viewport. The source
// offers a move, the worst case for the dropped files.
DropResult Drop(LstFilesWidget& widget, const QMimeData* data) {
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    // The enter goes first because Qt delivers a drop to a widget that has accepted the drag.
    QDragEnterEvent enter(QPoint(5, 5), offered, data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(widget.viewport(), &enter);
    QDropEvent event(QPointF(5, 5), offered, data, Qt::LeftButton, Qt::NoModifier);
    // Preset to a move, so a copy read back afterwards shows that the widget changed the action.
    event.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(widget.viewport(), &event);
    return {event.isAccepted(), event.dropAction()};
}

class DropTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"a.doc", "b.DOCX", "c.rtf", "d.txt", "e.pdf", "page.htm", "page.html", "~$a.doc",
              "report.docm", "Reports/inside.doc", "old.doc/inside.doc", "~$tmp/f.doc", "G.Rtf"}) {
            tree.write(name);
        }
        root = tree.path() + "/";
    }
    QStringList Paths(std::initializer_list<const char*> names) const {
        QStringList out;
        for (const char* name : names) {
            out << root + name;
        }
        return out;
    }

    test::TempTree tree;
    QString root;
};

TEST_F(DropTest, EachWindowTakesItsEndingsInTheDropsOrder) {
    const QStringList dropped =
        Paths({"a.doc", "b.DOCX", "c.rtf", "d.txt", "e.pdf", "page.htm", "page.html", "~$a.doc",
               "report.docm", "Reports", "old.doc", "~$tmp/f.doc", "G.Rtf", "a.doc"});
    struct Case {
        ListKind kind;
        QStringList added;
    } cases[] = {
        {ListKind::Split, Paths({"a.doc", "b.DOCX", "c.rtf", "~$a.doc", "old.doc", "~$tmp/f.doc",
                                 "G.Rtf", "a.doc"})},
        {ListKind::Merge, Paths({"a.doc", "b.DOCX", "c.rtf", "d.txt", "page.htm", "page.html",
                                 "old.doc", "~$tmp/f.doc", "G.Rtf", "a.doc"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind == ListKind::Split ? "split" : "merge");
        LstFilesWidget widget(c.kind);
        widget.addItem(root + "a.doc");  // already listed: added again
        const auto data = FilesData(dropped);
        const DropResult event = Drop(widget, data.get());
        EXPECT_THAT(Entries(widget), ElementsAreArray(QStringList{root + "a.doc"} + c.added));
        EXPECT_TRUE(event.accepted);
        // Never a move: the dropped files stay where they are.
        EXPECT_EQ(event.action, Qt::CopyAction);
    }
}

// Both sources spell a .doc ending but neither carries a local file: one is plain text with the
// path of a real document, the other a web address.
TEST_F(DropTest, DropsWithoutLocalFilesChangeNothing) {
    QMimeData text;
    text.setText(root + "a.doc");
    QMimeData web;
    web.setUrls({QUrl("https://example.org/a.doc")});
    for (const QMimeData* data : {&text, &web}) {
        for (const ListKind kind : {ListKind::Split, ListKind::Merge}) {
            LstFilesWidget widget(kind);
            widget.addItem(root + "b.DOCX");
            const DropResult event = Drop(widget, data);
            EXPECT_THAT(Entries(widget), ElementsAreArray({root + "b.DOCX"}));
            EXPECT_FALSE(event.accepted);
        }
    }
}

TEST_F(DropTest, DragsAreWelcomedOnlyWithFiles) {
    LstFilesWidget widget(ListKind::Merge);
    // Merge does not add a .pdf, but the drag is still welcomed: at this stage the presence of
    // files counts, not their endings.
    const auto files = FilesData(Paths({"e.pdf"}));
    QMimeData text;
    text.setText("a.doc");
    for (const auto& [data, welcome] :
         {std::pair<const QMimeData*, bool>{files.get(), true}, {&text, false}}) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(widget.viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), welcome);
        QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(widget.viewport(), &move);
        EXPECT_EQ(move.isAccepted(), welcome);
        if (welcome) {
            EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        }
    }
    EXPECT_THAT(Entries(widget), IsEmpty());
}

TEST(DroppedPathTest, EndingsAreComparedUpperCasedOnTheFullPath) {
    struct Case {
        const char* path;
        bool split;
        bool merge;
    } cases[] = {
        {"/d/x.Doc", true, true},    {"/d/x.dOcX", true, true},  {"/d/x.rtf", true, true},
        {"/d/x.TXT", false, true},   {"/d/x.Htm", false, true},  {"/d/x.HTML", false, true},
        {"/d/x.docm", false, false}, {"/d/x.pdf", false, false}, {"/d/~$x.docx", true, false},
        {"/d/a~$x.doc", true, true}, {"~$x.doc", true, false},   {".doc", true, true},
        {"doc", false, false},       {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AcceptsDroppedPath(ListKind::Split, c.path), c.split) << c.path;
        EXPECT_EQ(AcceptsDroppedPath(ListKind::Merge, c.path), c.merge) << c.path;
    }
}

}  // namespace
}  // namespace tobrane::filelist
