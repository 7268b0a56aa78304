#pragma once

#include <QString>

namespace tobrane::filelist {

// The list operations the file-list commands need from a window's LstFiles.
class BatchList {
public:
    virtual ~BatchList() = default;
    virtual int Count() const = 0;
    virtual int SelectedIndex() const = 0;  // -1 when none
    virtual QString Text(int index) const = 0;
    virtual void SetText(int index, const QString& text) = 0;
    virtual bool Selected(int index) const = 0;
    virtual void SetSelected(int index, bool selected) = 0;
    virtual void Append(const QString& text) = 0;
    virtual void Remove(int index) = 0;
    virtual void Clear() = 0;
    virtual void SetToolTip(const QString& text) = 0;
};

}  // namespace tobrane::filelist
