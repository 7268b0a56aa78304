#pragma once
// Character positions of a document body, computed from the text model (never from the view,
// which cannot address page starts inside tables). The body is a list of elements: paragraphs
// and tables. A paragraph counts an optional "\f" in front (a page break or a new page style
// before it), its text, and its mark "\r". A table counts, row by row, each cell's text and one
// cell-end character, then one row-end character; both ends read "\r\a".
//
// A position inside a table always belongs to a row; copying and deleting work on whole rows.

#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tobrane::automation::libreoffice {

// "B12" and "B12.1.2" (a split cell) lie in row 12; 0 when the name has no row.
int RowNumberOfCell(const QString& name);

// The counting lives in LoPositions.cpp, the text model's points in LoTextPoints.cpp; the body is
// read inside the server (LoBodyScan) or call by call (LoBodyScanByCalls).

// Stands for the cell-end and row-end characters inside Element::text.
inline constexpr QChar kCellEnd = QChar(7);
// An object anchored as a character (a picture, a frame), one position as in Word: the
// server's text of a paragraph leaves it out, yet pages can begin between such objects.
inline constexpr QChar kInlineObject = QChar(1);

// One element of the body as read from the server, before positions are counted.
struct ScannedElement {
    bool isTable = false;
    css::uno::Reference<css::uno::XInterface> object;
    // Paragraphs: the text range, when the reader has asked for it already.
    css::uno::Reference<css::text::XTextRange> paragraph;
    QString text;       // paragraphs, as the server gives it ("\n" for a line break)
    int breakType = 0;  // css::style::BreakType
    QString pageDescName;
    QString pageStyle;
    QString listId;
    QString listLabel;
    // Tables: every cell's name and text ("\n" between its paragraphs), in the server's order.
    std::vector<std::pair<QString, QString>> cells;
};

struct BodyElement {
    bool isTable = false;
    css::uno::Reference<css::uno::XInterface> object;  // the paragraph, when !isTable
    css::uno::Reference<css::text::XTextTable> table;  // when isTable
    int start = 0;                                     // position of its first character
    int length = 0;                                    // characters, "\f" and "\r" included
    bool breakBefore = false;
    int breakType = 0;     // paragraphs: css::style::BreakType as the server gives it
    QString text;          // one QChar per position; kCellEnd for cell and row ends
    QString pageStyle;     // paragraphs: the page style in effect
    QString pageDescName;  // paragraphs and tables: the page style it starts, if any
    QString listId;        // paragraphs in a list
    QString listLabel;     // the number it shows, as the server reports it
    // Tables: the position where each row starts, and the cell names of each row.
    std::vector<int> rowStarts;
    std::vector<QStringList> rowCells;

    // The paragraph as a text range, asked for on first use: most paragraphs never are, and
    // every question crosses to the server.
    const css::uno::Reference<css::text::XTextRange>& Paragraph() const;

    int end() const { return start + length; }
    // The row holding position pos (clamped into the table).
    int RowAt(int pos) const;
    // Tables: the first row whose start lies in [from, to) and how many do (-1, 0: none).
    std::pair<int, int> RowsStartingIn(int from, int to) const;
    // Paragraphs: where the text starts (after the "\f").
    int textStart() const { return start + (breakBefore ? 1 : 0); }
    int textLength() const { return length - (breakBefore ? 1 : 0) - 1; }
    // Paragraphs: the text alone, without the "\f" and the mark.
    QString ParagraphText() const { return text.mid(breakBefore ? 1 : 0, textLength()); }

private:
    friend class Positions;
    mutable css::uno::Reference<css::text::XTextRange> paragraph_;
};

class Positions {
public:
    // Counts the positions of a body as read.
    static Positions FromScan(const css::uno::Reference<css::text::XText>& body,
                              std::vector<ScannedElement> scanned);
    // The first `keep` elements of `before`, which an edit further on left as they were,
    // followed by `tail`, read from there to the end.
    static Positions Continue(const Positions& before, int keep, std::vector<ScannedElement> tail);

    int End() const { return end_; }
    const std::vector<BodyElement>& Elements() const { return elements_; }
    // The element holding pos; End() belongs to the last element.
    int ElementAt(int pos) const;
    // The text between two positions, with Word's characters ("\r\a" for cell and row ends).
    QString Text(int start, int end) const;

    // After an edit the server made inside paragraphs only: elements first..last became one
    // paragraph (the first one's) whose text is now `text`. Later positions shift; no call
    // to the server is needed.
    void Replace(int first, int last, const QString& text);
    // The paragraph at index gained or lost the page break in front of it.
    void SetBreak(int index, bool on);
    // The paragraph at index left its list.
    void LeaveList(int index) {
        elements_[index].listId.clear();
        elements_[index].listLabel.clear();
    }

    // A text range at pos, which must lie in a paragraph (inside its text, or at its start).
    css::uno::Reference<css::text::XTextRange> ParagraphRangeAt(int pos) const;
    // The end of the text of the paragraph at index (in front of its mark).
    css::uno::Reference<css::text::XTextRange> ParagraphTextEnd(int index) const;
    // The position of a point given by the view: a point in a table gives the start of its row
    // (outermost table). -1 when the point lies outside the body (a frame, a header).
    int PositionOf(const css::uno::Reference<css::text::XTextRange>& point) const;

private:
    void Append(ScannedElement item, bool& breakPending);
    int ParagraphHolding(const css::uno::Reference<css::text::XTextRange>& point) const;
    int TableIndex(const css::uno::Reference<css::text::XTextTable>& table) const;

    css::uno::Reference<css::text::XText> body_;
    std::vector<BodyElement> elements_;
    std::vector<int> paragraphIndex_;  // element indices of paragraphs, in order
    int end_ = 0;
};

}  // namespace tobrane::automation::libreoffice
