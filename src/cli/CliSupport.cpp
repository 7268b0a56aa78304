#include "CliSupport.h"

#include "common/MdlPublic.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace tobrane::cli {

void PrintError(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fputs(out.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

platform::MsgAnswer StderrMessages::Show(const QString& text, platform::MsgIcon,
                                         platform::MsgButtons buttons, platform::MsgAnswer) {
    if (buttons != platform::MsgButtons::YesNo) {
        PrintError(text);
        return platform::MsgAnswer::Ok;
    }
    const bool yes = yes_.contains(text);
    PrintError(text + (yes ? QStringLiteral(" 是") : QStringLiteral(" 否")));
    return yes ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
}

namespace {

bool IsDocumentName(const QString& name) {
    const QString ext = MdlPublic::GetFileExt(name);
    return !name.startsWith(QStringLiteral("~$")) &&
           (ext.compare(QStringLiteral(".doc"), Qt::CaseInsensitive) == 0 ||
            ext.compare(QStringLiteral(".docx"), Qt::CaseInsensitive) == 0);
}

void AddFolder(const QString& folder, bool recursive, QStringList& out, QSet<QString>& seen) {
    // A folder reached again through a link is not scanned twice (and a loop never forever).
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || seen.contains(canonical)) {
        return;
    }
    seen.insert(canonical);

    QString prefix = folder;
    if (!prefix.endsWith(MdlPublic::PathSeparator())) {
        prefix += MdlPublic::PathSeparator();
    }
    const QDir dir(prefix);
    // Files only: devices, sockets and pipes are no documents, and opening a pipe would block.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        if (IsDocumentName(name)) {
            out << prefix + name;
        }
    }
    if (!recursive) {
        return;
    }
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        AddFolder(prefix + name, true, out, seen);
    }
}

}  // namespace

void AddFolderDocuments(const QString& folder, bool recursive, QStringList& out) {
    QSet<QString> seen;
    AddFolder(folder, recursive, out, seen);
}

QStringList CollectBatch(const QStringList& paths, bool recursive) {
    QStringList batch;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            AddFolderDocuments(QDir::cleanPath(info.absoluteFilePath()), recursive, batch);
        } else {
            batch << info.absoluteFilePath();
        }
    }
    return batch;
}

bool ArgReader::value(const QString& arg, const QString& name, QString& out) {
    if (arg.startsWith(name + QLatin1Char('='))) {
        out = arg.mid(name.size() + 1);
        return true;
    }
    if (atEnd()) {
        return false;
    }
    out = next();
    return true;
}

}  // namespace tobrane::cli
