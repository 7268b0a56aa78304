#pragma once
// Batch entries whose text holds "?" for characters the list could not show, turned back into
// the file they stand for.

#include <QString>

namespace tobrane::merge {

// The name (without folder) of the first file, in name order, that matches the pattern's last
// path element, each "?" matching any one character and everything else itself, case as the
// file system has it; "." and ".." never match. Empty when nothing matches. The folder part is
// taken literally.
QString FindFileName(const QString& pattern);

// The path the merge run opens for an entry: the entry itself when it holds no "?" or names an
// existing file as written ("?" is a legal character of a name here); otherwise its folder part
// followed by FindFileName (only the folder part when nothing matches, so the open fails).
QString SourcePath(const QString& entry);

}  // namespace tobrane::merge
