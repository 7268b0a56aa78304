#pragma once
// Files made ready on one server to be inserted by another server of this process: the copy
// that InsertFile would make of the file (LoInsertFile.h), made ahead, held here under its
// path until the other server inserts it or the run lets go of the target it was made for.
// A copy outlives the server that made it: a helper lost later takes none of them along.

#include "LoInsertFile.h"
#include "automation/Word.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace tobrane::automation::libreoffice {

struct Workspace;

// The page and list style names of a document and the filter it stands for, when it was
// taken. The copies made for it go with it.
struct LoInsertTarget : InsertTarget {
    ~LoInsertTarget() override;
    StyleNames names;
    QString filter;
};

struct PreparedInsert {
    QString source;  // absolute
    QString copy;
    std::vector<TrackedChange> changes;
    bool passwordAsked = false;
    CopyNames own;
    QString filter;  // of the document it was made for
    std::shared_ptr<QTemporaryDir> dir;
    const LoInsertTarget* target = nullptr;  // made for

    // Whether the copy goes into a document with these names and filter as the one InsertFile
    // makes there would: none of its own names is one of the document's, so InsertFile would
    // rename nothing of it.
    bool FitsInto(const StyleNames& styles, const std::set<rtl::OUString>& bookmarks,
                  const QString& filter) const;
};

// The copy of `file` for the document `target` was taken from, as the file at `order` in the
// run's list, made in `folder` (one the server that inserts it may read), held for TakePrepared
// under the path returned; empty when the file could not be made ready (InsertFile then does it
// all). Inside a guarded call of the workspace's server.
QString PrepareInsert(Workspace& workspace, const QString& file, const LoInsertTarget& target,
                      int order, const QString& folder);
// The copy held under `copy`, taken out of the store; nothing when none is.
std::optional<PreparedInsert> TakePrepared(const QString& copy);

}  // namespace tobrane::automation::libreoffice
