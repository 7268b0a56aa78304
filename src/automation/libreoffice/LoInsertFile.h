#pragma once
// Range.InsertFile: a file goes in at a range through a copy in the server's own format, which
// keeps its sections, page styles and headers, and joins the text around it as in Word.

#include <QString>

namespace tobrane::automation::libreoffice {

struct OpenDocument;

// Replaces [start, end) of doc with the file's content. Guards its own calls; throws
// AutomationError (FileMissing, PasswordProtected, Unreadable, or the server's).
void InsertFile(OpenDocument& doc, int start, int end, const QString& fileName);

}  // namespace tobrane::automation::libreoffice
