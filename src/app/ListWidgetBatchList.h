/*
 * Declares the adapter through which code written against BatchList works on a QListWidget,
 * without needing to know the widget class.
 */
#pragma once

#include "filelist/BatchList.h"

class QListWidget;

namespace tobrane::app {

// A window's LstFiles as the file-list commands see it.
class ListWidgetBatchList : public filelist::BatchList {
public:
    explicit ListWidgetBatchList(QListWidget& list) : list_(list) {}
    int Count() const override;
    int SelectedIndex() const override;
    QString Text(int index) const override;
    void SetText(int index, const QString& text) override;
    bool Selected(int index) const override;
    void SetSelected(int index, bool selected) override;
    void Append(const QString& text) override;
    void Remove(int index) override;
    void Clear() override;
    void SetToolTip(const QString& text) override;

private:
    // Held by reference and not owned: the widget must outlive the adapter, and no row data is
    // cached here.
    QListWidget& list_;
};

}  // namespace tobrane::app
