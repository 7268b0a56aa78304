#pragma once
// Edits of a document's text: deleting a range or the whole story (OpenDocument::DeleteRange,
// DeleteWholeStory) and next-page breaks.

namespace tobrane::automation::libreoffice {

struct OpenDocument;

// Inserts a new paragraph at the end of the paragraph holding pos that starts a new page;
// returns the position at the start of its text. Inside a guarded call.
int InsertNextPageBreak(OpenDocument& doc, int pos);

}  // namespace tobrane::automation::libreoffice
