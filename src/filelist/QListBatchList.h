#pragma once

#include "BatchList.h"

#include <QPointer>

class QListWidget;

namespace tobrane::filelist {

// BatchList over a single-selection QListWidget. Holds the widget weakly: a list destroyed while
// a command runs (the folder scan processes events) makes every later call a no-op.
class QListBatchList : public BatchList {
public:
    explicit QListBatchList(QListWidget* widget);

    int Count() const override;
    int SelectedIndex() const override;
    QString Text(int index) const override;
    void SetText(int index, const QString& text) override;
    bool Selected(int index) const override;
    // Selecting also makes the entry current, so the keyboard goes on from it.
    void SetSelected(int index, bool selected) override;
    void Append(const QString& text) override;
    // Removing the selected entry leaves no entry selected.
    void Remove(int index) override;
    void Clear() override;
    void SetToolTip(const QString& text) override;

    QListWidget* widget() const { return widget_; }

private:
    QPointer<QListWidget> widget_;
};

}  // namespace tobrane::filelist
