/*
 * Takes the files dropped on a list: DroppedFiles reduces the drop to local paths,
 * AcceptsDroppedPath tests each by its name alone, and the accepted ones are appended in order.
 * The disk is not consulted, and duplicates are not looked for.
 */
#include "DropImport.h"

#include "common/MdlPublic.h"

#include <QMimeData>
#include <QUrl>

namespace tobrane::filelist {

namespace {

// Each ending must be exactly length characters long, which is why callers ask once per length.
// For "/a/x.docx" the last 4 give "DOCX", which is not ".DOC", but the last 5 give ".DOCX".
bool EndsIn(const QString& path, std::initializer_list<const char*> endings, int length) {
    const QString tail = path.right(length).toUpper();
    for (const char* ending : endings) {
        if (tail == QLatin1String(ending)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool AcceptsDroppedPath(ListKind kind, const QString& path) {
    if (kind == ListKind::Split) {
        return EndsIn(path, {".DOC", ".RTF"}, 4) || EndsIn(path, {".DOCX"}, 5);
    }
    // Without a separator lastIndexOf gives -1, so the whole path is taken as the name.
    const QString name = path.mid(path.lastIndexOf(MdlPublic::PathSeparator()) + 1);
    if (name.startsWith(QLatin1String("~$"))) {
        return false;
    }
    return EndsIn(path, {".DOC", ".RTF", ".HTM", ".TXT"}, 4) || EndsIn(path, {".DOCX", ".HTML"}, 5);
}

QStringList DroppedFiles(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

void LstFiles_OLEDragDrop(ListKind kind, const QStringList& paths, BatchList& list) {
    for (const QString& path : paths) {
        if (AcceptsDroppedPath(kind, path)) {
            list.Append(path);
        }
    }
}

void LstFiles_OLEDragDrop(ListKind kind, const QMimeData* data, BatchList& list) {
    LstFiles_OLEDragDrop(kind, DroppedFiles(data), list);
}

}  // namespace tobrane::filelist
