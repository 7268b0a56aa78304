#pragma once
// Edits of a document's text: deleting a range or the whole story (OpenDocument::DeleteRange,
// DeleteWholeStory) and next-page breaks.

namespace tobrane::automation::libreoffice {

struct OpenDocument;

// Inserts a new paragraph at the end of the paragraph holding pos that starts a new page;
// returns the position at the start of its text. Inside a guarded call.
int InsertNextPageBreak(OpenDocument& doc, int pos);

// Removes the empty paragraph at element index, which a paragraph follows; what is anchored in
// it moves to the start of that one (deleting its mark with the text cursor would take along
// the objects anchored at the next paragraph's start too). Inside a guarded call.
void RemoveEmptyParagraph(OpenDocument& doc, int index);

}  // namespace tobrane::automation::libreoffice
