#include "LstFilesWidget.h"

#include "DropImport.h"
#include "FileListCommands.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace tobrane::filelist {

LstFilesWidget::LstFilesWidget(ListKind kind, QWidget* parent)
    : QListWidget(parent), kind_(kind), batch_(this) {
    setObjectName(QStringLiteral("LstFiles"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // Drops are handled here, not by the view: entries are never dragged or moved by the mouse.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    connect(this, &QListWidget::itemSelectionChanged, this, &LstFilesWidget::ReportSelection);
}

void LstFilesWidget::ReportSelection() {
    LstFiles_Click(batch_);
    emit selectionReported();
}

namespace {

// Copy only: whatever the source offers, the dropped files stay where they are.
void AcceptAsCopy(QDropEvent* event) {
    if (DroppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

}  // namespace

void LstFilesWidget::dragEnterEvent(QDragEnterEvent* event) {
    AcceptAsCopy(event);
}

void LstFilesWidget::dragMoveEvent(QDragMoveEvent* event) {
    AcceptAsCopy(event);
}

void LstFilesWidget::dropEvent(QDropEvent* event) {
    AcceptAsCopy(event);
    LstFiles_OLEDragDrop(kind_, event->mimeData(), batch_);
}

}  // namespace tobrane::filelist
