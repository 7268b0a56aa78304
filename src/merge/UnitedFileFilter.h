#pragma once

#include <QString>

namespace tobrane::merge {

// The filter of the merge target chooser, from the first batch entry (empty for an empty list):
// the ".doc" patterns first when that entry ends in ".doc" in any case.
QString UnitedFileFilter(const QString& firstEntry);

}  // namespace tobrane::merge
