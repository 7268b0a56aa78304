#pragma once
// Reads of a document's body that run inside the server (scripts/Body.bas), in one call each.
// Empty when the server could not run them: the caller reads the slow way.

#include "LoPositions.h"
#include "LoServerScript.h"

#include <com/sun/star/frame/XModel.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace tobrane::automation::libreoffice {

// The fields of ReadBody's and ReadBodyFrom's result, by index, as scripts/Body.bas numbers
// them (its BODY_ constants). A result with another number of fields is not used.
namespace body_field {
enum : std::size_t {
    kCount,
    kKinds,
    kObjects,
    kTexts,
    kBreakTypes,
    kPageDescNames,
    kPageStyleNames,
    kListIds,
    kListLabels,
    kCellCounts,
    kCellTotal,
    kCellNames,
    kCellTexts,
    kFields
};
}  // namespace body_field

// The fields of PageStarts' result (the PAGES_ constants).
namespace page_field {
enum : std::size_t { kCount, kElements, kOffsets, kCells, kNumbers, kElementCount, kFields };
}  // namespace page_field

// The elements a ReadBody result holds; nothing when it is not one.
std::optional<std::vector<ScannedElement>> BodyFromResult(const css::uno::Any& result);

std::optional<std::vector<ScannedElement>> ScanBody(
    ServerScript& script, const css::uno::Reference<css::text::XText>& body);
// The elements after the first `skip` ones.
std::optional<std::vector<ScannedElement>> ScanBodyFrom(
    ServerScript& script, const css::uno::Reference<css::text::XText>& body, int skip);

// Where a page starts: the body element holding it (-1: outside the body) and, in a
// paragraph, the offset into its text, in a table the cell; and the view's number of the page.
struct PageStart {
    int element = -1;
    int offset = 0;
    QString cell;
    int page = 0;
};

// Every page's start, walked with the view cursor. `elements` is the number of body elements
// the positions hold; a walk that counted another number is not used.
std::optional<std::vector<PageStart>> ScanPageStarts(
    ServerScript& script, const css::uno::Reference<css::frame::XModel>& model, int elements);

// The page starts as positions (-1 for a page outside the body). A page that starts in a
// table starts at its row.
std::vector<int> PagePositions(const Positions& positions, const std::vector<PageStart>& starts);

}  // namespace tobrane::automation::libreoffice
