#pragma once
// Which page ranges of a document become part documents. Pure computation, no automation.

#include "SplitOptions.h"
#include "common/PageRange.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tobrane::split {

// A text made of ASCII digits only whose value fits a signed 32-bit integer; anything else
// (empty, a sign, blanks, a decimal point, full-width digits, too large) gives nothing.
std::optional<std::int32_t> ParseWholeNumber(const QString& text);

// The ranges of a free rule such as "1-7,8-30", in rule order, or nothing when no item of the
// rule gives a range (the rule is rejected).
std::optional<std::vector<PageRange>> ParseFreeRule(const QString& rule);

// The plan of one document of pageCount pages. count is N of every-pages and equal-parts and
// must be at least 1; ruleRanges serve the free rule. pageCount is at least 1.
SplitPlan BuildSplitPlan(SplitMode mode, std::int32_t count,
                         const std::vector<PageRange>& ruleRanges, std::int32_t pageCount);

}  // namespace tobrane::split
