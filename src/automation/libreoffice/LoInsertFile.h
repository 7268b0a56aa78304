#pragma once
// Range.InsertFile: a file goes in at a range through a copy in the server's own format, which
// keeps its sections, page styles and headers, and joins the text around it as in Word.

#include "LoFileForInsert.h"

#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace tobrane::automation::libreoffice {

struct OpenDocument;
struct Workspace;

// Replaces [start, end) of doc with the file's content. Guards its own calls; throws
// AutomationError (FileMissing, PasswordProtected, Unreadable, or the server's).
void InsertFile(OpenDocument& doc, int start, int end, const QString& fileName);

// What a copy to insert is made for: the document's page and list style names and the filter
// it stands for; its model where it is at hand (on its own server), whose bookmarks the copy's
// then give way to.
struct InsertInto {
    StyleNames styles;
    QString filter;
    css::uno::Reference<css::frame::XModel> model;
};
// What a copy holds that a document may hold too.
struct CopyNames {
    StyleNames styles;  // not built in
    std::set<rtl::OUString> bookmarks;
};

// Loads the file on its own (every question it raises refused) and stores it in `dir`, ready
// to be inserted into a document whose page and list style names are `target`: the copy's
// path, or nothing when it cannot. `changes` gets the file's tracked changes, marked in the
// copy, and `own` (when given) the copy's page and list style names that are not built in.
// Inside a guarded call of the workspace's server.
QString ConvertForInsert(Workspace& workspace, const InsertInto& target, const QString& file,
                         const QTemporaryDir& dir, bool& passwordAsked,
                         std::vector<TrackedChange>& changes, CopyNames* own = nullptr);

}  // namespace tobrane::automation::libreoffice
