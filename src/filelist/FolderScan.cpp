#include "FolderScan.h"

#include "common/MdlPublic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>

namespace tobrane::filelist {

namespace {

enum class EntryKind { Unknown, File, Folder, FolderLink };

EntryKind KindOf(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        return EntryKind::Unknown;
    }
    if (S_ISDIR(st.st_mode)) {
        return EntryKind::Folder;
    }
    if (!S_ISLNK(st.st_mode)) {
        return EntryKind::File;
    }
    if (::stat(native.constData(), &st) != 0) {
        return EntryKind::Unknown;  // a dangling link: its attributes cannot be read
    }
    return S_ISDIR(st.st_mode) ? EntryKind::FolderLink : EntryKind::File;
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
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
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
        QString current = pending.takeLast();
        filelist::EndWithSeparator(current);
        QStringList subfolders;
        for (const QString& name : filelist::FolderEntryNames(current)) {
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
        std::reverse(subfolders.begin(), subfolders.end());
        pending.append(subfolders);
    }
}

}  // namespace tobrane::MdlPublic
