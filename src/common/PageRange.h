#pragma once

#include <cstdint>
#include <vector>

namespace tobrane {

// First and last page of a document, 1-based, both inclusive.
struct PageRange {
    std::int32_t first = 1;
    std::int32_t last = 1;

    bool operator==(const PageRange&) const = default;
    // A range whose last page lies before its first keeps its part number but makes no part.
    bool producesPart() const { return last >= first; }
};

// The ranges of one document in part-number order (position 0 is part 1).
using SplitPlan = std::vector<PageRange>;

}  // namespace tobrane
