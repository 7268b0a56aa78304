#pragma once

namespace tobrane::filelist {

// Which window a list belongs to: the commands and the drop rules differ.
enum class ListKind { Split, Merge };

}  // namespace tobrane::filelist
