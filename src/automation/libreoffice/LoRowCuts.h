#pragma once
// Table rows that a page boundary crosses. A row that may break across pages holds, in each
// cell, some text on the page before the boundary and the rest after it; a part that ends or
// begins there keeps the row with only its own share of every cell. The shares come from the
// layout (the view cursor's page of a point in the cell), counted in text-cursor steps from
// the cell's start, so that the same count cuts the pasted copy of the row.

#include "LoPositions.h"

#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tobrane::automation::libreoffice {

struct RowCut {
    QString table;  // the table's name
    int row = 0;    // the row's index, as the positions count rows
    // Every cell of the row: its name and the steps of its text that lie before the boundary.
    std::vector<std::pair<QString, int>> cells;
};

// Where page `page` (the view's number) begins inside row `row` of the body table `el`; nothing
// when every cell of the row begins on that page or later (the page begins at the row's start).
// Moves the view cursor.
std::optional<RowCut> FindRowCut(const css::uno::Reference<css::text::XTextViewCursor>& view,
                                 const BodyElement& el, int row, int page);

// The position that stands for the cut: after the row's start and before its end, and after
// `previous` (the position of the row's cut on an earlier page, if any); -1 when none is left.
int CutPosition(const BodyElement& el, const RowCut& cut, int previous);

// In the cut's row of `table` (a copy of the cut's table, its rows and cells as in the
// source), every cell keeps only what lies before the boundary (keepBefore) or after it.
void CutRowCells(const css::uno::Reference<css::text::XTextTable>& table, const RowCut& cut,
                 bool keepBefore);

}  // namespace tobrane::automation::libreoffice
