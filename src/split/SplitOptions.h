#pragma once
// The split window's three option groups as the runs use them. The window holds them as the
// indexes of its option arrays (OptSplit, OptNewDocName, OptOutDir; the stored settings keep
// those) and converts them here, once, when the run reads them.

#include <optional>

namespace tobrane::split {

// OptSplit: every N pages, N equal parts, the page ranges of a free rule.
enum class SplitMode { EveryPages, EqualParts, FreeRule };

// OptNewDocName: source name with the page range, source name with the part number, the
// part's first characters, a running number, a zero-padded running number.
enum class NameRule { PageRange, PartNumber, FirstWords, RunningNumber, PaddedNumber };

// OptOutDir: beside the source, or in the folder of txtOutDir.
enum class OutputFolder { BesideSource, Chosen };

// Nothing when no mode is selected: the run does not start.
std::optional<SplitMode> SplitModeFromIndex(int index);
// No rule selected names parts by their number.
NameRule NameRuleFromIndex(int index);
// Only option 1 is the chosen folder.
OutputFolder OutputFolderFromIndex(int index);

}  // namespace tobrane::split
