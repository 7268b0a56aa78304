#pragma once
// The Document, Range and Characters objects of an open Writer document.

#include "LoOpenDocument.h"
#include "automation/Word.h"

#include <memory>

namespace tobrane::automation::libreoffice {

std::shared_ptr<Document> MakeDocument(std::shared_ptr<OpenDocument> doc);
// Range(start, end) of doc.
std::unique_ptr<Range> MakeRange(std::shared_ptr<OpenDocument> doc, int start, int end);

}  // namespace tobrane::automation::libreoffice
