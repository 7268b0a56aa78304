/*
 * Keeps the entries, one selected index and a tooltip in public members that callers may read
 * directly. Methods that take an index check it through Valid, so one out of range changes nothing
 * and reads as empty text or false. Remove and Clear adjust the selection along with the entries.
 */
#pragma once

#include "BatchList.h"

#include <QStringList>

namespace tobrane::filelist {

// An in-memory BatchList, for callers without a list widget (the command-line tool, tests).
class StringBatchList : public BatchList {
public:
    int Count() const override { return int(entries.size()); }
    int SelectedIndex() const override { return selected; }
    QString Text(int index) const override { return Valid(index) ? entries[index] : QString(); }
    void SetText(int index, const QString& text) override {
        if (Valid(index)) {
            entries[index] = text;
        }
    }
    bool Selected(int index) const override { return Valid(index) && index == selected; }
    // One selection at a time, as the list widget allows.
    void SetSelected(int index, bool on) override {
        if (!Valid(index)) {
            return;
        }
        if (on) {
            selected = index;
        } else if (selected == index) {
            selected = -1;
        }
    }
    void Append(const QString& text) override { entries.append(text); }
    void Remove(int index) override {
        if (!Valid(index)) {
            return;
        }
        entries.removeAt(index);
        if (selected == index) {
            selected = -1;
        } else if (selected > index) {
            // The selected entry moved up a row: with A, B, C and selected 2, Remove(0) leaves B,
            // C and selected 1, still C.
            --selected;
        }
    }
    void Clear() override {
        entries.clear();
        selected = -1;
    }
    void SetToolTip(const QString& text) override { toolTip = text; }

    QStringList entries;
    // -1 for no selection. SelectedIndex returns it unchecked, so code that writes it directly
    // must keep it within entries.
    int selected = -1;
    QString toolTip;

private:
    bool Valid(int index) const { return index >= 0 && index < entries.size(); }
};

}  // namespace tobrane::filelist
