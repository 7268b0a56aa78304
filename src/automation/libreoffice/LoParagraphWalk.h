#pragma once
// The paragraphs of a text in reading order, those of its tables' cells (nested ones too) in
// their place.

#include "UnoHelpers.h"

#include <com/sun/star/container/XEnumerationAccess.hpp>

#include <functional>

namespace tobrane::automation::libreoffice {

// Calls `visit` with each paragraph (an element of the text's enumeration that is not a
// table). Cells nested deeper than a few tables are left out.
void ForEachParagraph(const Reference<css::container::XEnumerationAccess>& text,
                      const std::function<void(const Any& paragraph)>& visit);

}  // namespace tobrane::automation::libreoffice
