/*
 * Adapts a QListWidget to the BatchList interface by forwarding each call to the widget, which
 * holds all the state. Rows are zero-based, and an index without an item is tolerated: reads give
 * an empty text or false, changes do nothing.
 */
#include "ListWidgetBatchList.h"

#include <QListWidget>

namespace tobrane::app {

int ListWidgetBatchList::Count() const {
    return list_.count();
}

int ListWidgetBatchList::SelectedIndex() const {
    const auto selected = list_.selectedItems();
    return selected.isEmpty() ? -1 : list_.row(selected.first());
}

QString ListWidgetBatchList::Text(int index) const {
    const QListWidgetItem* item = list_.item(index);
    return item ? item->text() : QString();
}

void ListWidgetBatchList::SetText(int index, const QString& text) {
    if (QListWidgetItem* item = list_.item(index)) {
        item->setText(text);
    }
}

bool ListWidgetBatchList::Selected(int index) const {
    const QListWidgetItem* item = list_.item(index);
    return item && item->isSelected();
}

void ListWidgetBatchList::SetSelected(int index, bool selected) {
    if (QListWidgetItem* item = list_.item(index)) {
        item->setSelected(selected);
        // Selecting also makes the row the current one; deselecting leaves the current row where
        // it is.
        if (selected) {
            list_.setCurrentItem(item);
        }
    }
}

void ListWidgetBatchList::Append(const QString& text) {
    list_.addItem(text);
}

void ListWidgetBatchList::Remove(int index) {
    // takeItem hands the item over to the caller, so it must be deleted here; for a missing row it
    // returns null, and the delete has no effect.
    delete list_.takeItem(index);
}

void ListWidgetBatchList::Clear() {
    list_.clear();
}

void ListWidgetBatchList::SetToolTip(const QString& text) {
    list_.setToolTip(text);
}

}  // namespace tobrane::app
