#pragma once
// Document.Lists: the numbered and bulleted lists of a document, cells included, and turning a
// list's numbers into text.

#include "automation/Word.h"

#include <memory>

namespace tobrane::automation::libreoffice {

struct OpenDocument;

// Reads the lists at once, inside a guarded call of its own.
std::unique_ptr<Lists> MakeLists(std::shared_ptr<OpenDocument> doc);

}  // namespace tobrane::automation::libreoffice
