/*
 * Carries out reads and edits of a list on a Qt list widget. Each method tests the weak pointer
 * first, so once the widget is gone reads give 0, -1, false or empty text and edits do nothing.
 * Items are looked up by row on each call, and no item pointer is kept between calls.
 */
#include "QListBatchList.h"

#include <QListWidget>

namespace tobrane::filelist {

QListBatchList::QListBatchList(QListWidget* widget) : widget_(widget) {}

int QListBatchList::Count() const {
    return widget_ ? widget_->count() : 0;
}

int QListBatchList::SelectedIndex() const {
    if (!widget_) {
        return -1;
    }
    const QList<QListWidgetItem*> items = widget_->selectedItems();
    return items.isEmpty() ? -1 : widget_->row(items.first());
}

QString QListBatchList::Text(int index) const {
    // item() gives null for a row out of range, so a bad index ends as empty text, just like a
    // lost widget.
    QListWidgetItem* item = widget_ ? widget_->item(index) : nullptr;
    return item ? item->text() : QString();
}

void QListBatchList::SetText(int index, const QString& text) {
    if (QListWidgetItem* item = widget_ ? widget_->item(index) : nullptr) {
        item->setText(text);
    }
}

bool QListBatchList::Selected(int index) const {
    QListWidgetItem* item = widget_ ? widget_->item(index) : nullptr;
    return item && item->isSelected();
}

void QListBatchList::SetSelected(int index, bool selected) {
    QListWidgetItem* item = widget_ ? widget_->item(index) : nullptr;
    if (!item) {
        return;
    }
    if (selected) {
        widget_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    } else {
        item->setSelected(false);
    }
}

void QListBatchList::Append(const QString& text) {
    if (widget_) {
        widget_->addItem(text);
    }
}

void QListBatchList::Remove(int index) {
    if (!widget_ || index < 0 || index >= widget_->count()) {
        return;
    }
    // Read before takeItem: afterwards the row belongs to the next entry, or to none.
    const bool wasSelected = widget_->item(index)->isSelected();
    // takeItem gives up the widget's ownership, so the item leaks unless it is deleted here.
    delete widget_->takeItem(index);
    if (wasSelected) {
        // The view would otherwise select the entry that moves up into the row.
        widget_->setCurrentItem(nullptr, QItemSelectionModel::Clear);
        widget_->clearSelection();
    }
}

void QListBatchList::Clear() {
    if (widget_) {
        widget_->clear();
    }
}

void QListBatchList::SetToolTip(const QString& text) {
    if (widget_) {
        widget_->setToolTip(text);
    }
}

}  // namespace tobrane::filelist
