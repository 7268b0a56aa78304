/*
 * Reads the body and the page starts through Basic functions run in the server, one script call
 * for each read, and turns their results into C++ values. A result is an array of fields, most of
 * them parallel lists with one entry per element or page, which Items, Int and String unpack. A
 * result of the wrong shape is refused whole rather than used in part, as its lists are matched by
 * index alone. PagePositions then turns the page starts into positions, and needs the same
 * positions whose element count was given to ScanPageStarts.
 */
#include "LoBodyScan.h"

#include "LoErrors.h"

#include <typelib/typedescription.h>
#include <uno/sequence2.h>

#include <algorithm>

namespace tobrane::automation::libreoffice {

using css::uno::Sequence;

namespace {

Sequence<Any> One(const Any& value) {
    Sequence<Any> args(1);
    args.getArray()[0] = value;
    return args;
}

// A Basic array arrives as a sequence of its declared type, or of Any.
std::vector<Any> Items(const Any& value) {
    // Stays empty for a value that is no known kind of array; the size checks of the callers then
    // refuse it wherever entries are needed.
    std::vector<Any> out;
    if (Sequence<Any> anys; value >>= anys) {
        out.assign(anys.begin(), anys.end());
    } else if (Sequence<OUString> strings; value >>= strings) {
        for (const auto& s : strings) {
            out.emplace_back(s);
        }
    } else if (Sequence<sal_Int32> longs; value >>= longs) {
        for (const auto v : longs) {
            out.emplace_back(v);
        }
    } else if (Sequence<sal_Int16> shorts; value >>= shorts) {
        for (const auto v : shorts) {
            out.emplace_back(sal_Int32(v));
        }
    } else if (value.getValueTypeClass() == css::uno::TypeClass_SEQUENCE) {
        // Objects come as a sequence of whatever interface Basic chose: every element is an
        // interface pointer, whichever it is.
        typelib_TypeDescription* type = nullptr;
        // The description comes back with a reference held for us, given back below. The pointer
        // has to be null before the call, which would otherwise release what it points to.
        value.getValueType().getDescription(&type);
        if (type != nullptr &&
            reinterpret_cast<typelib_IndirectTypeDescription*>(type)->pType->eTypeClass ==
                typelib_TypeClass_INTERFACE) {
            // For a sequence, the Any's value is a pointer to the uno_Sequence pointer. The
            // elements are bare interface pointers that belong to the sequence, so each Reference
            // made from them takes a hold of its own and outlives the result.
            const uno_Sequence* seq = *static_cast<uno_Sequence* const*>(value.getValue());
            auto* const* items = reinterpret_cast<css::uno::XInterface* const*>(seq->elements);
            for (sal_Int32 i = 0; i < seq->nElements; ++i) {
                out.emplace_back(Reference<css::uno::XInterface>(items[i]));
            }
        }
        if (type != nullptr) {
            typelib_typedescription_release(type);
        }
    }
    return out;
}

// Takes a number that arrives as a Double too, dropping its fraction (2.0 and 2.7 both give 2).
// What is no number gives 0.
int Int(const Any& value) {
    sal_Int32 v = 0;
    if (!(value >>= v)) {
        double d = 0;
        if (value >>= d) {
            v = sal_Int32(d);
        }
    }
    return v;
}

// A value that is no string leaves s empty, so a missing name and an empty one look the same.
QString String(const Any& value) {
    OUString s;
    value >>= s;
    return ToQString(s);
}

std::optional<std::vector<ScannedElement>> Elements(const std::optional<Any>& result) {
    if (!result) {
        return std::nullopt;
    }
    return BodyFromResult(*result);
}

}  // namespace

// Only el.object is filled for a paragraph, not el.paragraph, which the scan by calls sets as
// well.
std::optional<std::vector<ScannedElement>> BodyFromResult(const Any& result) {
    using namespace body_field;
    const std::vector<Any> parts = Items(result);
    if (parts.size() != kFields) {
        return std::nullopt;
    }
    const int count = Int(parts[kCount]);
    const auto kinds = Items(parts[kKinds]);
    const auto objects = Items(parts[kObjects]);
    const auto texts = Items(parts[kTexts]);
    const auto breaks = Items(parts[kBreakTypes]);
    const auto descs = Items(parts[kPageDescNames]);
    const auto styles = Items(parts[kPageStyleNames]);
    const auto listIds = Items(parts[kListIds]);
    const auto labels = Items(parts[kListLabels]);
    const auto cellCounts = Items(parts[kCellCounts]);
    const int cellTotal = Int(parts[kCellTotal]);
    const auto cellNames = Items(parts[kCellNames]);
    const auto cellTexts = Items(parts[kCellTexts]);
    // A list may be longer than count, the rest being ignored, but not shorter: the loop below
    // indexes all nine without further checks. A negative count must be out before it sizes the
    // vector.
    for (const auto* list :
         {&kinds, &objects, &texts, &breaks, &descs, &styles, &listIds, &labels, &cellCounts}) {
        if (count < 0 || int(list->size()) < count) {
            return std::nullopt;
        }
    }
    if (cellTotal < 0 || int(cellNames.size()) < cellTotal || int(cellTexts.size()) < cellTotal) {
        return std::nullopt;
    }
    std::vector<ScannedElement> scanned(count);
    // Runs on from table to table, as the cells of all tables lie in one list. With cell counts 4
    // and 2, the first table takes entries 0 to 3 and the second 4 and 5; were cellTotal 5, the
    // second would need 4 + 2 = 6 and the whole result would be refused.
    int cell = 0;
    for (int i = 0; i < count; ++i) {
        ScannedElement& el = scanned[i];
        el.isTable = Int(kinds[i]) == 1;
        objects[i] >>= el.object;
        // One element without its object spoils the whole result: leaving it out would shift the
        // index of those after it.
        if (!el.object.is()) {
            return std::nullopt;
        }
        el.pageDescName = String(descs[i]);
        if (el.isTable) {
            const int cells = Int(cellCounts[i]);
            if (cells < 0 || cell + cells > cellTotal) {
                return std::nullopt;
            }
            for (int c = 0; c < cells; ++c, ++cell) {
                el.cells.emplace_back(String(cellNames[cell]), String(cellTexts[cell]));
            }
            // A table has no text, break, page style or list of its own here; these fields keep
            // their defaults.
            continue;
        }
        el.text = String(texts[i]);
        el.breakType = Int(breaks[i]);
        el.pageStyle = String(styles[i]);
        el.listId = String(listIds[i]);
        el.listLabel = String(labels[i]);
    }
    return scanned;
}

std::optional<std::vector<ScannedElement>> ScanBody(ServerScript& script,
                                                    const Reference<css::text::XText>& body) {
    return Elements(script.Call("ReadBody", One(Any(body))));
}

std::optional<std::vector<ScannedElement>> ScanBodyFrom(ServerScript& script,
                                                        const Reference<css::text::XText>& body,
                                                        int skip) {
    Sequence<Any> args(2);
    args.getArray()[0] <<= body;
    args.getArray()[1] <<= sal_Int32(skip);
    return Elements(script.Call("ReadBodyFrom", args));
}

std::optional<std::vector<PageStart>> ScanPageStarts(ServerScript& script,
                                                     const Reference<css::frame::XModel>& model,
                                                     int elements) {
    const auto result = script.Call("PageStarts", One(Any(model)));
    if (!result) {
        return std::nullopt;
    }
    using namespace page_field;
    const std::vector<Any> parts = Items(*result);
    // The number of fields is checked first, since the element count is read by index. Another
    // element count means that the indexes of the walk do not fit the caller's positions.
    if (parts.size() != kFields || Int(parts[kElementCount]) != elements) {
        return std::nullopt;
    }
    const int count = Int(parts[kCount]);
    const auto where = Items(parts[kElements]);
    const auto offsets = Items(parts[kOffsets]);
    const auto cells = Items(parts[kCells]);
    const auto numbers = Items(parts[kNumbers]);
    if (count < 1 || int(where.size()) < count || int(offsets.size()) < count ||
        int(cells.size()) < count || int(numbers.size()) < count) {
        return std::nullopt;
    }
    std::vector<PageStart> starts(count);
    for (int i = 0; i < count; ++i) {
        starts[i].element = Int(where[i]);
        starts[i].offset = Int(offsets[i]);
        starts[i].cell = String(cells[i]);
        starts[i].page = Int(numbers[i]);
        // Only an index past the end is refused. A negative one is a valid answer, a page that
        // starts outside the body, and PagePositions turns it into -1.
        if (starts[i].element >= elements) {
            return std::nullopt;
        }
    }
    return starts;
}

// Gives one entry per page start, in the same order, so that an index into the result is also one
// into starts.
std::vector<int> PagePositions(const Positions& positions, const std::vector<PageStart>& starts) {
    std::vector<int> out;
    for (const PageStart& start : starts) {
        if (start.element < 0 || start.element >= int(positions.Elements().size())) {
            out.push_back(-1);
            continue;
        }
        const BodyElement& el = positions.Elements()[start.element];
        int at = el.start;
        if (!el.isTable) {
            // The offset is kept inside the paragraph: with a text of 20 characters, an offset of
            // 25 gives the text's end, textStart() + 20.
            at = el.textStart() + std::clamp(start.offset, 0, el.textLength());
        } else {
            // Looks for the row that lists the cell's name, so a page starting in a cell of the
            // third row gets rowStarts[2]. If no row has the name, the start of the table stands.
            for (size_t row = 0; row < el.rowCells.size(); ++row) {
                if (el.rowCells[row].contains(start.cell)) {
                    at = el.rowStarts[row];
                    break;
                }
            }
        }
        out.push_back(at);
    }
    return out;
}

}  // namespace tobrane::automation::libreoffice
