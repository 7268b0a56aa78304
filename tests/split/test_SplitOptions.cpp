// The option indexes of the split window as the runs see them: the windows and the stored
// settings keep the indexes, so each index must keep its meaning.

#include "split/SplitOptions.h"

#include <gtest/gtest.h>

namespace tobrane::split {
namespace {

TEST(SplitOptions, EveryIndexHasItsMeaningAndOthersTheFallback) {
    EXPECT_EQ(SplitModeFromIndex(0), SplitMode::EveryPages);
    EXPECT_EQ(SplitModeFromIndex(1), SplitMode::EqualParts);
    EXPECT_EQ(SplitModeFromIndex(2), SplitMode::FreeRule);
    EXPECT_EQ(SplitModeFromIndex(-1), std::nullopt);  // none selected: no run
    EXPECT_EQ(SplitModeFromIndex(3), std::nullopt);

    const NameRule rules[] = {NameRule::PageRange, NameRule::PartNumber, NameRule::FirstWords,
                              NameRule::RunningNumber, NameRule::PaddedNumber};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(NameRuleFromIndex(i), rules[i]) << i;
    }
    EXPECT_EQ(NameRuleFromIndex(-1), NameRule::PartNumber);
    EXPECT_EQ(NameRuleFromIndex(5), NameRule::PartNumber);

    EXPECT_EQ(OutputFolderFromIndex(0), OutputFolder::BesideSource);
    EXPECT_EQ(OutputFolderFromIndex(1), OutputFolder::Chosen);
    EXPECT_EQ(OutputFolderFromIndex(-1), OutputFolder::BesideSource);
}

}  // namespace
}  // namespace tobrane::split
