/*
 * Finds the .doc and .docx files of a folder and appends their full paths to a list. Both scans
 * take the names in FolderEntryNames' order and use KindOf to tell files from folders;
 * AddDocsOfFolder stays in the one folder, while AddFolderDocs also works through those below it.
 * Both add the missing separator to the caller's text first, since paths are built by plain
 * joining.
 */
#include "FolderScan.h"

#include "common/MdlPublic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace tobrane::filelist {

namespace {

enum class EntryKind { Unknown, File, Folder, FolderLink };

EntryKind KindOf(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at the entry itself, so a real folder is told from a link to one. For a link,
    // stat then overwrites st with the target's data: a link to a regular file counts as File, a
    // link to a folder as FolderLink.
    if (::lstat(native.constData(), &st) != 0) {
        return EntryKind::Unknown;
    }
    if (S_ISDIR(st.st_mode)) {
        return EntryKind::Folder;
    }
    if (S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0) {
        return EntryKind::Unknown;  // a dangling link: its attributes cannot be read
    }
    if (S_ISDIR(st.st_mode)) {
        return EntryKind::FolderLink;
    }
    // Devices, sockets and pipes are no documents (opening a pipe would block).
    return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Unknown;
}

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

void EndWithSeparator(QString& folder) {
    if (!folder.endsWith(MdlPublic::PathSeparator())) {
        folder += MdlPublic::PathSeparator();
    }
}

}  // namespace

QStringList FolderEntryNames(const QString& folder) {
    // Unsorted here, because the order is made below.
    const QStringList listed = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // Upper-case keys as Windows file systems compare names ("_" after the letters).
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(listed.size());
    for (const QString& name : listed) {
        keyed.emplace_back(name.toUpper(), name);
    }
    // Pairs compare by the upper-cased name, then by the exact one. "abx" comes before "a_x", as B
    // is below the underscore; in lower case the underscore would come first.
    std::sort(keyed.begin(), keyed.end());
    QStringList names;
    names.reserve(listed.size());
    for (auto& entry : keyed) {
        names.append(std::move(entry.second));
    }
    return names;
}

bool IsFolderDocument(const QString& name) {
    const QString ext = MdlPublic::GetFileExt(name);
    const bool document = ext.compare(QLatin1String(".doc"), Qt::CaseInsensitive) == 0 ||
                          ext.compare(QLatin1String(".docx"), Qt::CaseInsensitive) == 0;
    return document && !name.startsWith(QLatin1String("~$"));
}

void AddDocsOfFolder(BatchList& list, QString& folder) {
    if (IsBlank(folder)) {
        return;
    }
    EndWithSeparator(folder);
    for (const QString& name : FolderEntryNames(folder)) {
        // The name is tested first, so other entries cost no lstat. KindOf still has to confirm
        // it, as a folder may be called "x.doc".
        if (IsFolderDocument(name) && KindOf(folder + name) == EntryKind::File) {
            list.Append(folder + name);
        }
    }
}

}  // namespace tobrane::filelist

namespace tobrane::MdlPublic {

void AddFolderDocs(filelist::BatchList& list, QString& folder) {
    using filelist::EntryKind;
    if (filelist::IsBlank(folder)) {
        return;
    }
    filelist::EndWithSeparator(folder);
    // Folders still to scan, the next one last; the same order as calling this for each
    // subfolder in turn, without a stack frame per level.
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        // A copy, so appending to pending cannot disturb it.
        QString current = pending.takeLast();
        filelist::EndWithSeparator(current);
        QStringList subfolders;
        for (const QString& name : filelist::FolderEntryNames(current)) {
            // Without an application object there are no events to process. Handlers run here in
            // mid-scan, so the list must outlive them.
            if (QCoreApplication::instance()) {
                QCoreApplication::processEvents();
            }
            const EntryKind kind = filelist::KindOf(current + name);
            if (kind == EntryKind::Folder) {
                subfolders.append(current + name);
            } else if (kind == EntryKind::File && filelist::IsFolderDocument(name)) {
                list.Append(current + name);
            }
        }
        // Reversed because takeLast takes from the end. With subfolders a and b, pending ends in
        // b, a; a is scanned next, and its own subfolders go on top of b, so everything below a
        // comes before b.
        std::reverse(subfolders.begin(), subfolders.end());
        pending.append(subfolders);
    }
}

}  // namespace tobrane::MdlPublic
