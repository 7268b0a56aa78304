#pragma once
// Files dropped on a window's LstFiles.

#include "BatchList.h"
#include "ListKind.h"

#include <QString>
#include <QStringList>

class QMimeData;

namespace tobrane::filelist {

// Whether a dropped path is taken by the list of that window: its ending, upper-cased (split:
// ".DOC", ".DOCX", ".RTF"; merge also ".HTM", ".HTML", ".TXT", and never a "~$" name).
bool AcceptsDroppedPath(ListKind kind, const QString& path);

// The local files a drop carries, in the drop's order; empty when it carries none.
QStringList DroppedFiles(const QMimeData* data);

// LstFiles_OLEDragDrop: appends the accepted paths as dropped, in order. Folders are not
// opened: only the ending of the dropped path counts.
void LstFiles_OLEDragDrop(ListKind kind, const QStringList& paths, BatchList& list);
void LstFiles_OLEDragDrop(ListKind kind, const QMimeData* data, BatchList& list);

}  // namespace tobrane::filelist
