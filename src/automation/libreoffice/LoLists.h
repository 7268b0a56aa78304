#pragma once
// Document.Lists: the numbered and bulleted lists of a document, cells included, and turning a
// list's numbers into text.

#include "automation/Word.h"

#include <com/sun/star/uno/XInterface.hpp>

#include <memory>

namespace tobrane::automation::libreoffice {

struct OpenDocument;

// The paragraph (or the paragraphs of a range) no longer belongs to a list and shows no label.
void TakeOutOfList(const css::uno::Reference<css::uno::XInterface>& paragraph);

// Reads the lists at once, inside a guarded call of its own.
std::unique_ptr<Lists> MakeLists(std::shared_ptr<OpenDocument> doc);

}  // namespace tobrane::automation::libreoffice
