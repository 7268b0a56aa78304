#include "FileListCommands.h"

namespace tobrane::filelist {

void CmdFile_Click(int, ListKind, BatchList&, FileListServices&) {}
void LstFiles_Click(BatchList&) {}

}  // namespace tobrane::filelist
