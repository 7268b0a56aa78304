#pragma once

#include "ListKind.h"
#include "QListBatchList.h"

#include <QListWidget>

namespace tobrane::filelist {

// A window's LstFiles: single selection, unsorted, takes dropped files by the rules of its
// window kind. On every selection change (mouse, keyboard, the move commands) it calls
// LstFiles_Click itself, so the tooltip follows, and then emits selectionReported().
class LstFilesWidget : public QListWidget {
    Q_OBJECT
public:
    explicit LstFilesWidget(ListKind kind, QWidget* parent = nullptr);

    ListKind kind() const { return kind_; }
    // The list as the commands see it.
    BatchList& batch() { return batch_; }

signals:
    void selectionReported();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ReportSelection();

    ListKind kind_;
    QListBatchList batch_;
};

}  // namespace tobrane::filelist
