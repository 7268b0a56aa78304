#pragma once
// What the merge run makes of the target text.

#include <QString>

#include <optional>

namespace tobrane::merge {

// Blank after trimming, ending in the path separator, or holding "?": the run refuses it.
bool IsBadTargetName(const QString& text);

// A file (not a folder) already stands at the target, as typed or trimmed.
bool TargetExists(const QString& text);

// The file at the target is the file a source path names (the same device and inode: through
// hard and symbolic links and "." or ".."):
// overwriting it would destroy that source before it is read.
bool TargetIsSource(const QString& text, const QString& sourcePath);

// The SaveAs format for a target extension: ".docx" 12, ".doc" 0 (any case), else omitted.
std::optional<int> TargetFormat(const QString& targetExt);

// A ".doc" source goes into a ".docx" target through a converted copy.
bool NeedsConversion(const QString& targetExt, const QString& sourceExt);

}  // namespace tobrane::merge
