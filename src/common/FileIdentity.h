#pragma once
// Whether two paths name one file: the same device and inode, so that hard links, symbolic
// links and any spelling of the path are seen through.

#include <QString>

namespace tobrane {

// True when both paths name existing files (links followed) that are one and the same.
bool SameFile(const QString& a, const QString& b);

}  // namespace tobrane
