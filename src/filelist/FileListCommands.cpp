/*
 * Carries out the list buttons of a window: CmdFile_Click picks the command by index, and the
 * helpers work on the BatchList and on the dialogs in FileListServices. The file dialog answers
 * through a callback, and so does the folder dialog while a run is under way, so control may
 * return before anything is added. Those callbacks hold the list by reference but not the
 * services. Removing and clearing finish with LstFiles_Click to renew the tooltip.
 */
#include "FileListCommands.h"

#include "FolderScan.h"
#include "FrmPath.h"
#include "common/MdlPublic.h"

#include <QCursor>
#include <QGuiApplication>

namespace tobrane::filelist {

namespace {

const QString kAddFilesTitle = QStringLiteral("新增");
const QString kAddFilesFilter = QStringLiteral("Word文档(*.doc;*.docx)|*.doc;*.docx");
const QString kAskClear = QStringLiteral("确定要清空处理列表吗？");

// The hourglass for as long as the scope lasts, whichever way it is left.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Override cursors form a stack, so each set needs exactly one restore; a copy would restore
    // twice.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void AddFiles(BatchList& list, FileListServices& services) {
    // Set before the dialog opens, so the title stays even when the user cancels.
    services.commonDialog.title = kAddFilesTitle;
    // Without a wait: a run under way goes on while the dialog is open. The list belongs to
    // the window that owns the dialog, so it outlives any answer.
    services.dialogs.OpenFileNamesThen(
        kAddFilesTitle, kAddFilesFilter, [&list](const QStringList& chosen) {
            for (const QString& entry : EntriesFromChosenFiles(chosen)) {
                list.Append(entry);
            }
        });
}

// Takes the answer by value because both scans write a trailing separator into the folder text
// they are given. The text is trimmed for the blank test only and is scanned as typed.
void AddFolderAnswer(BatchList& list, FrmPath::Answer answer) {
    if (answer.folder.trimmed().isEmpty()) {
        return;
    }
    WaitCursor hourglass;
    if (answer.subdirs) {
        MdlPublic::AddFolderDocs(list, answer.folder);
    } else {
        AddDocsOfFolder(list, answer.folder);
    }
}

void AddFolder(BatchList& list, FileListServices& services) {
    if (services.runUnderWay) {
        // The list belongs to the window that owns the dialog, so it outlives any answer.
        FrmPath::AskThen(services.owner, services.folders,
                         [&list](const FrmPath::Answer& answer) { AddFolderAnswer(list, answer); });
        return;
    }
    AddFolderAnswer(list, FrmPath::Ask(services.owner, services.folders));
}

void RemoveSelected(BatchList& list) {
    const int selected = list.SelectedIndex();
    if (selected >= 0) {
        list.Remove(selected);
        LstFiles_Click(list);  // the tooltip must not go on naming a path no longer listed
    }
}

void ClearAfterAsking(BatchList& list, FileListServices& services) {
    if (list.Count() == 0) {
        return;
    }
    if (services.messages.AskYesNo(kAskClear)) {
        list.Clear();
        LstFiles_Click(list);
    }
}

// Swaps the texts and carries the selection along, so the moved entry stays selected at its new
// index. The caller makes sure that from is selected and to is not.
void Exchange(BatchList& list, int from, int to) {
    const QString moved = list.Text(from);
    list.SetText(from, list.Text(to));
    list.SetText(to, moved);
    list.SetSelected(to, true);
    list.SetSelected(from, false);
}

// Going from the top down lets a selected block move as one. With A, B, C and the last two
// selected, B passes A, then C passes A, giving B, C, A. A block already at the top stays, since
// its first entry is never tried and the others have a selected neighbour above.
void MoveUp(BatchList& list) {
    for (int i = 1; i < list.Count(); ++i) {
        if (list.Selected(i) && !list.Selected(i - 1)) {
            Exchange(list, i, i - 1);
        }
    }
}

// The mirror of MoveUp: it runs from the bottom so that the lowest selected entry makes room for
// the one above it.
void MoveDown(BatchList& list) {
    for (int i = list.Count() - 2; i >= 0; --i) {
        if (list.Selected(i) && !list.Selected(i + 1)) {
            Exchange(list, i, i + 1);
        }
    }
}

}  // namespace

QStringList EntriesFromChosenFiles(const QStringList& chosen) {
    // A single choice skips the "~$" test below and is returned unchanged.
    if (chosen.size() == 1) {
        return chosen;
    }
    const QChar sep = MdlPublic::PathSeparator();
    QStringList entries;
    for (const QString& path : chosen) {
        const qsizetype cut = path.lastIndexOf(sep);
        const QString name = path.mid(cut + 1);
        if (name.startsWith(QLatin1String("~$"))) {
            continue;
        }
        if (cut < 0) {
            entries.append(path);
            continue;
        }
        const QString folder = cut == 0 ? QString(sep) : path.left(cut);  // "/": the root
        // The left part can still end in a separator: "/home//a.doc" is cut into "/home/" and
        // "a.doc" and becomes "/home/a.doc".
        entries.append(folder.endsWith(sep) ? folder + name : folder + sep + name);
    }
    return entries;
}

void CmdFile_Click(int index, ListKind kind, BatchList& list, FileListServices& services) {
    switch (index) {
        case 0:
            AddFiles(list, services);
            break;
        case 1:
            AddFolder(list, services);
            break;
        case 2:
            RemoveSelected(list);
            break;
        case 3:
            ClearAfterAsking(list, services);
            break;
        case 4:
            if (kind == ListKind::Merge) {
                MoveUp(list);
            }
            break;
        case 5:
            if (kind == ListKind::Merge) {
                MoveDown(list);
            }
            break;
        default:
            break;
    }
}

void LstFiles_Click(BatchList& list) {
    // With nothing selected this asks for Text(-1), which the list has to answer with empty text.
    list.SetToolTip(list.Text(list.SelectedIndex()));
}

}  // namespace tobrane::filelist
