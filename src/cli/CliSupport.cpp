#include "CliSupport.h"

#include "common/MdlPublic.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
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

// Entry names in the order the window's folder import lists them: by upper-cased name, equal
// ones by their exact text.
QStringList SortedNames(const QDir& dir) {
    QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int upper = a.toUpper().compare(b.toUpper());
        return upper != 0 ? upper < 0 : a < b;
    });
    return names;
}

void AddFolder(const QString& folder, bool recursive, QStringList& out) {
    QString prefix = folder;
    if (!prefix.endsWith(MdlPublic::PathSeparator())) {
        prefix += MdlPublic::PathSeparator();
    }
    QStringList subfolders;
    for (const QString& name : SortedNames(QDir(prefix))) {
        const QFileInfo info(prefix + name);
        if (info.isDir()) {
            // A link to a folder is neither added nor descended: no loops.
            if (!info.isSymLink()) {
                subfolders << prefix + name;
            }
        } else if (info.isFile() && IsDocumentName(name)) {
            // isFile(): devices, sockets and pipes are no documents (a pipe would block).
            out << prefix + name;
        }
    }
    if (recursive) {
        for (const QString& sub : subfolders) {
            AddFolder(sub, true, out);
        }
    }
}

}  // namespace

void AddFolderDocuments(const QString& folder, bool recursive, QStringList& out) {
    AddFolder(folder, recursive, out);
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
