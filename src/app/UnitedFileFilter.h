#pragma once

#include "filelist/BatchList.h"

#include <QString>

namespace tobrane::app {

// The save dialog's filter for the merge target: ".doc" first when the batch's first entry
// ends in ".doc" (any case), else ".docx" first (an empty batch too).
QString UnitedFileFilter(const filelist::BatchList& list);

}  // namespace tobrane::app
