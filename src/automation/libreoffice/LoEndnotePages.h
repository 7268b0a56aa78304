#pragma once
// Endnotes and the pages they are printed on. The server sets a document's endnotes at its end:
// on pages of their own after the body (which the printed pages count, and the page walk gives
// each a position past the body's end: the body's end, plus one for each such page before it),
// or after the text of the last page. A part whose pages hold endnotes anchored in another part
// (or whose anchors stand on its pages while the endnotes print in another part) gets them as the
// pages show them: an anchor becomes its label, an endnote its paragraphs after the body.

#include "UnoHelpers.h"

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>

#include <QString>

#include <vector>

namespace tobrane::automation::libreoffice {

class Positions;

bool HasEndnotes(const css::uno::Reference<css::frame::XModel>& model);

// The pages after lastBodyPage (the view's numbers) that endnotes are printed on, in order, and
// the page that every endnote begins on, in order (0 where the view cannot tell). Moves the view
// cursor.
struct EndnotePages {
    std::vector<int> pages;
    std::vector<int> printedOn;
};
EndnotePages FindEndnotePages(const css::uno::Reference<css::frame::XModel>& model,
                              const css::uno::Reference<css::text::XTextViewCursor>& view,
                              int lastBodyPage);

// One paragraph of an endnote as its page shows it: the first one begins with the label.
struct NoteParagraph {
    QString text;
    QString style;
};

// What a copy of [start, end) (positions of the walk, past the body's end for pages of
// endnotes) does with endnotes. printedAt: for every endnote, where the page it is printed on
// starts (-1: not known).
struct NotesOfRange {
    bool asText = false;                 // the range's endnotes do not go with their anchors
    std::vector<QString> labels;         // asText: those anchored in it, as the source shows them
    std::vector<NoteParagraph> printed;  // asText: those printed on its pages, as text
    bool onPageOfTheirOwn = false;       // those begin on a page of endnotes alone
};

NotesOfRange NotesOf(const css::uno::Reference<css::frame::XModel>& model, const Positions& p,
                     const std::vector<int>& printedAt, int start, int end);

// The endnotes of doc's body that `before` does not hold become labels, as text: those given,
// in order, else the ones they show.
void EndnotesToLabels(const css::uno::Reference<css::frame::XModel>& model,
                      const std::vector<css::uno::Reference<css::uno::XInterface>>& before,
                      const std::vector<QString>& labels);
std::vector<css::uno::Reference<css::uno::XInterface>> Endnotes(
    const css::uno::Reference<css::frame::XModel>& model);

// Inserts the paragraphs in front of the paragraph that `at` stands at the start of, the first
// on a page of its own when newPage.
void InsertNoteParagraphs(const css::uno::Reference<css::text::XText>& body,
                          const css::uno::Reference<css::text::XTextRange>& at,
                          const std::vector<NoteParagraph>& paragraphs, bool newPage);

}  // namespace tobrane::automation::libreoffice
