#pragma once
// Orientation of a range's sections or of the whole document, read from and written to the
// page styles the paragraphs use.

#include "LoOpenDocument.h"
#include "automation/Word.h"

#include <memory>

namespace tobrane::automation::libreoffice {

// Word's answer for a range whose sections differ.
inline constexpr int kMixedOrientation = 9999999;

std::unique_ptr<PageSetup> MakeRangePageSetup(std::shared_ptr<OpenDocument> doc, int start,
                                              int end);
std::unique_ptr<PageSetup> MakeDocumentPageSetup(std::shared_ptr<OpenDocument> doc);

}  // namespace tobrane::automation::libreoffice
