/*
 * Turns the user's texts and a page count into the list of page ranges to cut. The two parsers
 * reject bad text by returning nothing. BuildSplitPlan reduces equal parts to a step size, so that
 * mode and every-pages share one loop, while a free rule passes through with its ends clipped.
 */
#include "SplitPlan.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tobrane::split {

std::optional<std::int32_t> ParseWholeNumber(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - '0');
        // Checking after each digit keeps value below 2^31, so the next multiplication by ten
        // cannot overflow 64 bits.
        if (value > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::vector<PageRange>> ParseFreeRule(const QString& rule) {
    std::vector<PageRange> ranges;
    for (const QString& item : rule.split(QLatin1Char(','))) {
        if (item.isEmpty()) {
            continue;
        }
        const QStringList pieces = item.split(QLatin1Char('-'));
        if (pieces.size() != 2 || pieces[0].isEmpty() || pieces[1].isEmpty()) {
            // A malformed item such as "5", "-5" or "1-2-3" is dropped without rejecting the rest
            // of the rule.
            continue;
        }
        const auto a = ParseWholeNumber(pieces[0]);
        const auto b = ParseWholeNumber(pieces[1]);
        if (!a || !b) {
            continue;
        }
        // Zero becomes page 1 and reversed ends are swapped: "0-5" gives 1-5, "9-3" gives 3-9.
        const std::int32_t first = std::max(*a, std::int32_t{1});
        const std::int32_t last = std::max(*b, std::int32_t{1});
        ranges.push_back({std::min(first, last), std::max(first, last)});
    }
    if (ranges.empty()) {
        return std::nullopt;
    }
    return ranges;
}

namespace {

// Needs a step of at least 1, or the loop would not end. Step 5 over 12 pages gives 1-5, 6-10,
// 11-12.
SplitPlan EveryPages(std::int32_t step, std::int32_t pageCount) {
    SplitPlan plan;
    // 64-bit steps: a step near the 32-bit limit must not wrap before the end is reached.
    std::int64_t first = 1;
    std::int64_t last = step;
    plan.push_back({1, static_cast<std::int32_t>(std::min<std::int64_t>(last, pageCount))});
    while (last < pageCount) {
        first += step;
        last += step;
        plan.push_back({static_cast<std::int32_t>(first),
                        static_cast<std::int32_t>(std::min<std::int64_t>(last, pageCount))});
    }
    return plan;
}

}  // namespace

SplitPlan BuildSplitPlan(SplitMode mode, std::int32_t count,
                         const std::vector<PageRange>& ruleRanges, std::int32_t pageCount) {
    switch (mode) {
        case SplitMode::EveryPages:
            return EveryPages(std::max(count, std::int32_t{1}), pageCount);
        case SplitMode::EqualParts: {
            const double parts = std::max(count, std::int32_t{1});
            // Floor of the negated quotient rounds the step up: 10 pages in 4 parts give -2.5,
            // then -3, then 3, so the ranges are 1-3, 4-6, 7-9, 10-10.
            const auto step =
                static_cast<std::int32_t>(std::abs(std::floor(0.0 - pageCount / parts)));
            return EveryPages(std::max(step, std::int32_t{1}), pageCount);
        }
        case SplitMode::FreeRule: {
            SplitPlan plan = ruleRanges;
            for (PageRange& r : plan) {
                r.last = std::min(r.last, pageCount);
            }
            return plan;
        }
    }
    return {};
}

}  // namespace tobrane::split
