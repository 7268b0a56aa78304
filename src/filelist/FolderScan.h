#pragma once
// Adding the documents of a folder: the folder alone, or with every folder below it.
//
// Here a name beginning with "." is hidden; hidden files count in both modes and hidden folders
// are descended. There is no system attribute. A symbolic link to a folder is neither added nor
// descended (no loops); an entry whose type cannot be read, an unreadable folder and a blank
// folder text add nothing and report nothing.

#include "BatchList.h"

#include <QString>
#include <QStringList>

namespace tobrane::filelist {

// The entry names of a folder without "." and "..", by upper-cased name, equal ones by their exact
// text (the stable order a Windows file system lists); empty when unreadable.
QStringList FolderEntryNames(const QString& folder);

// A name the folder import takes: ".doc" or ".docx" in any case, and no "~$" owner file.
bool IsFolderDocument(const QString& name);

// The documents of this folder only, each appended as folder + name. A folder text without a
// trailing separator gets one, in the caller's variable too.
void AddDocsOfFolder(BatchList& list, QString& folder);

}  // namespace tobrane::filelist

namespace tobrane::MdlPublic {

// The documents of the folder, then of each subfolder with everything below it, one subfolder
// after another. Pending events are processed once per entry so the window repaints; only one
// folder listing is open at a time. Appends the separator to the caller's folder text.
void AddFolderDocs(filelist::BatchList& list, QString& folder);

}  // namespace tobrane::MdlPublic
