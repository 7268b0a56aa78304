/*
 * Checks the page arithmetic behind a split with tables of cases, and opens no document. Text goes
 * through ParseFreeRule into page ranges, and BuildSplitPlan turns a mode, a count or those
 * ranges, and a page total into the list of parts. The plan tests build their rules with
 * ParseFreeRule, so a parser failure can show up there as well.
 */
#include "split/SplitPlan.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace tobrane {
// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in the namespace of
// PageRange and not in the unnamed one below.
void PrintTo(const PageRange& r, std::ostream* os) {
    *os << "(" << r.first << "," << r.last << ")";
}
}  // namespace tobrane

namespace tobrane::split {
namespace {

using Ranges = std::vector<PageRange>;

struct RuleCase {
    const char* rule;
    std::optional<Ranges> ranges;  // nullopt: rejected
};

// An item that is no proper pair is skipped as long as another one holds: "5,1-2,,3-4-5" keeps
// just 1-2, while "5" alone is rejected. Reversed bounds are swapped, a 0 becomes 1, and order and
// repeats stay as typed.
TEST(ParseFreeRule, RulesAndTheirRanges) {
    const RuleCase cases[] = {
        {"1-7,8-30", Ranges{{1, 7}, {8, 30}}},
        {"1-3,2-5,1-3", Ranges{{1, 3}, {2, 5}, {1, 3}}},
        {"9-3", Ranges{{3, 9}}},
        {"0-2", Ranges{{1, 2}}},
        {"0-0", Ranges{{1, 1}}},
        {"3-3", Ranges{{3, 3}}},
        {"8-2", Ranges{{2, 8}}},
        {"5,1-2,,3-4-5", Ranges{{1, 2}}},
        {",1-2,", Ranges{{1, 2}}},
        {"007-010", Ranges{{7, 10}}},
        {"-5,5-", std::nullopt},
        {",", std::nullopt},
        {"5", std::nullopt},
        {"1-2-3", std::nullopt},
        {"", std::nullopt},
        // Pasted text that no typing could produce: never wrapped, truncated or read as 0.
        {"1-2147483647", Ranges{{1, 2147483647}}},
        {"1-2147483648", std::nullopt},
        {"4294967297-2", std::nullopt},
        {"1-99999999999999999999", std::nullopt},
        {"a-3", std::nullopt},
        {"1-3x", std::nullopt},
        {"1.5-3", std::nullopt},
        {" 1-3", std::nullopt},  // nothing is trimmed
        {"+1-3", std::nullopt},
        {"1－3", std::nullopt},      // full-width dash
        {"１-３", std::nullopt},     // full-width digits
        {"1-3，4-5", std::nullopt},  // full-width comma: one item with a bad piece
        {"x-1,2-4", Ranges{{2, 4}}},
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(ParseFreeRule(QString::fromUtf8(c.rule)), c.ranges) << "rule " << c.rule;
    }
}

// Leading zeros do not mean octal, so "0010" is 10. The last bad value is an Arabic digit, which
// QChar::isDigit would accept.
TEST(ParseWholeNumber, OnlyDigitsThatFit) {
    EXPECT_EQ(ParseWholeNumber("0"), 0);
    EXPECT_EQ(ParseWholeNumber("0010"), 10);
    EXPECT_EQ(ParseWholeNumber("2147483647"), 2147483647);
    for (const char* bad : {"", "2147483648", "-1", "+1", "1e3", "3.0", " 3", "3 ", "٣"}) {
        EXPECT_EQ(ParseWholeNumber(QString::fromUtf8(bad)), std::nullopt) << bad;
    }
}

struct PlanCase {
    SplitMode mode;
    // Pages per part for EveryPages, number of parts for EqualParts; FreeRule rows pass 0.
    int count;
    const char* rule;  // FreeRule only
    int pages;
    Ranges plan;
};

// EqualParts rounds the part size up, so fewer parts than asked may result: 10 pages in 6 parts
// gives size 2 and five parts. The rows with 2147483647 guard against overflow when rounding or
// adding. FreeRule lowers only the end of a range, so 40-50 on 20 pages becomes 40-20.
TEST(BuildSplitPlan, ModesAndPageCounts) {
    const PlanCase cases[] = {
        {SplitMode::EveryPages, 3, "", 10, {{1, 3}, {4, 6}, {7, 9}, {10, 10}}},
        {SplitMode::EveryPages, 3, "", 9, {{1, 3}, {4, 6}, {7, 9}}},
        {SplitMode::EveryPages, 10, "", 10, {{1, 10}}},
        {SplitMode::EveryPages, 50, "", 10, {{1, 10}}},
        {SplitMode::EveryPages, 1, "", 3, {{1, 1}, {2, 2}, {3, 3}}},
        {SplitMode::EveryPages, 5, "", 1, {{1, 1}}},
        {SplitMode::EveryPages, 2147483647, "", 7, {{1, 7}}},
        {SplitMode::EqualParts, 3, "", 10, {{1, 4}, {5, 8}, {9, 10}}},
        {SplitMode::EqualParts, 4, "", 10, {{1, 3}, {4, 6}, {7, 9}, {10, 10}}},
        {SplitMode::EqualParts, 6, "", 10, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}},
        {SplitMode::EqualParts, 3, "", 9, {{1, 3}, {4, 6}, {7, 9}}},
        {SplitMode::EqualParts, 5, "", 3, {{1, 1}, {2, 2}, {3, 3}}},
        {SplitMode::EqualParts, 1, "", 10, {{1, 10}}},
        {SplitMode::EqualParts, 4, "", 1, {{1, 1}}},
        {SplitMode::EqualParts, 2147483647, "", 5, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {SplitMode::FreeRule, 0, "1-7,8-30,40-50", 20, {{1, 7}, {8, 20}, {40, 20}}},
        {SplitMode::FreeRule, 0, "1-7,8-30,40-50", 45, {{1, 7}, {8, 30}, {40, 45}}},
        {SplitMode::FreeRule, 0, "1-7", 1, {{1, 1}}},
        {SplitMode::FreeRule, 0, "2-5", 1, {{2, 1}}},
        {SplitMode::FreeRule, 0, "5-1,1-3,1-3", 4, {{1, 4}, {1, 3}, {1, 3}}},
    };
    for (const PlanCase& c : cases) {
        Ranges rule;
        // The other modes carry an empty rule, which parses to nullopt and must not be
        // dereferenced.
        if (c.mode == SplitMode::FreeRule) {
            rule = *ParseFreeRule(QString::fromUtf8(c.rule));
        }
        EXPECT_EQ(BuildSplitPlan(c.mode, c.count, rule, c.pages), c.plan)
            << "mode " << static_cast<int>(c.mode) << " N " << c.count << " rule " << c.rule
            << " n " << c.pages;
    }
}

// One parsed rule serves several documents. If clamping wrote into it, the 20-page document would
// leave 8-20 behind and the 45-page one would lose pages 21 to 30.
TEST(BuildSplitPlan, RuleRangesAreNotChangedForLaterDocuments) {
    const Ranges rule = *ParseFreeRule("1-7,8-30,40-50");
    EXPECT_EQ(BuildSplitPlan(SplitMode::FreeRule, 0, rule, 20),
              (Ranges{{1, 7}, {8, 20}, {40, 20}}));
    EXPECT_EQ(rule, (Ranges{{1, 7}, {8, 30}, {40, 50}}));
    EXPECT_EQ(BuildSplitPlan(SplitMode::FreeRule, 0, rule, 45),
              (Ranges{{1, 7}, {8, 30}, {40, 45}}));
}

// A range past the end keeps its place in the plan and is told apart by producesPart: 8-20 makes a
// part, 40-20 does not.
TEST(BuildSplitPlan, ClampedRangeBeyondTheEndMakesNoPart) {
    const SplitPlan plan =
        BuildSplitPlan(SplitMode::FreeRule, 0, *ParseFreeRule("1-7,8-30,40-50"), 20);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_TRUE(plan[1].producesPart());
    EXPECT_FALSE(plan[2].producesPart());
}

}  // namespace
}  // namespace tobrane::split
