#pragma once
// The batch list commands of both windows (the CmdFile buttons) and the tooltip.

#include "BatchList.h"
#include "ListKind.h"
#include "common/platform/FileDialogs.h"
#include "common/platform/FolderBrowser.h"
#include "common/platform/MessageBox.h"

#include <QString>

class QWidget;

namespace tobrane::filelist {

// A window's CommonDialog1: one file dialog whose settings outlive each use (the merge target
// chooser shows the title the add-files command last set).
struct CommonDialogState {
    QString title;
};

struct FileListServices {
    platform::FileDialogs& dialogs;
    platform::FolderBrowser& folders;
    platform::MessageBox& messages;
    CommonDialogState& commonDialog;
    QWidget* owner = nullptr;  // the window: owner of FrmPath
    // A run is under way: the add-folder dialog opens without a wait, so that it does not
    // hold the run.
    bool runUnderWay = false;
};

// What the add-files command makes of the dialog's answer (full paths in the dialog's order):
// one file as it is; of several, each as folder + one separator + name, "~$" names left out.
QStringList EntriesFromChosenFiles(const QStringList& chosen);

// CmdFile_Click(Index): 0 add files, 1 add folder (FrmPath, shown modally as a dialog of
// services.owner), 2 remove, 3 clear, 4 up and 5 down (merge window only); any other index does
// nothing. Remove and clear leave the tooltip empty.
void CmdFile_Click(int index, ListKind kind, BatchList& list, FileListServices& services);

// LstFiles_Click: the tooltip shows the selected entry (the empty text when none is selected).
void LstFiles_Click(BatchList& list);

}  // namespace tobrane::filelist
