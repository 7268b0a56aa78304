#pragma once
// Lists as the server's Word 97 writer needs them to keep their numbers. It writes a list per
// list style: two lists of one style become one list, and a paragraph that restarts its list
// is written as a list of its own while the paragraphs after it count on from before the
// restart.

#include <com/sun/star/frame/XModel.hpp>

namespace tobrane::automation::libreoffice {

// Gives every list of a style but its first, and every part of a list that a paragraph of its
// first level restarts, a copy of that style of its own; each then begins at its own start.
// Body paragraphs and those of table cells. Returns how many were given one.
int KeepListsApartForWord97(const css::uno::Reference<css::frame::XModel>& document);

}  // namespace tobrane::automation::libreoffice
