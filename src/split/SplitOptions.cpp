/*
 * Maps the raw option indexes of the split window to the enums the run works with, and decides
 * here what an index outside the known ones means.
 */
#include "SplitOptions.h"

namespace tobrane::split {

std::optional<SplitMode> SplitModeFromIndex(int index) {
    switch (index) {
        case 0:
            return SplitMode::EveryPages;
        case 1:
            return SplitMode::EqualParts;
        case 2:
            return SplitMode::FreeRule;
        default:
            return std::nullopt;
    }
}

NameRule NameRuleFromIndex(int index) {
    switch (index) {
        case 0:
            return NameRule::PageRange;
        case 2:
            return NameRule::FirstWords;
        case 3:
            return NameRule::RunningNumber;
        case 4:
            return NameRule::PaddedNumber;
        // Index 1 has no case of its own and lands here together with -1 and unknown values.
        default:
            return NameRule::PartNumber;
    }
}

OutputFolder OutputFolderFromIndex(int index) {
    return index == 1 ? OutputFolder::Chosen : OutputFolder::BesideSource;
}

}  // namespace tobrane::split
