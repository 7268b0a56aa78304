/*
 * Covers a command's way from raw arguments to exit status. Arguments are first checked as bytes,
 * then option values are read and paths expanded into a batch; after the run, its result becomes
 * the exit status. Messages and answered questions share PrintError, so they all end up on
 * standard error.
 */
#include "CliSupport.h"

#include "StopSignals.h"
#include "common/PathEncoding.h"
#include "filelist/FolderScan.h"
#include "filelist/StringBatchList.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace tobrane::cli {

// Takes argv itself and not decoded strings, because decoding replaces bad bytes and the
// difference could no longer be seen.
QString FirstInexactArgument(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        if (!IsExactName(bytes)) {
            return DisplayBytes(bytes);
        }
    }
    return {};
}

std::optional<int> RefuseInexactArguments(int argc, const char* const* argv) {
    const QString bad = FirstInexactArgument(argc, argv);
    if (bad.isEmpty()) {
        return std::nullopt;
    }
    PrintError(QStringLiteral("tobrane-cli: ") + kNotUtf8Reason + QStringLiteral("：") + bad);
    return kExitRefused;
}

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
    // The whole text must equal the one given to AllowYes; a question worded even slightly
    // differently gets No. The default button plays no part.
    const bool yes = yes_.contains(text);
    PrintError(text + (yes ? QStringLiteral(" 是") : QStringLiteral(" 否")));
    return yes ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
}

// The order matters: a refused run is reported as such before anything else, and a stop by signal
// outranks failures. SIGINT, number 2, gives 130; a run stopped without a signal is judged by its
// failures.
int ExitStatus(const RunResult& result) {
    if (!result.started) {
        return kExitRefused;
    }
    if (result.stopped && StopSignal() != 0) {
        return 128 + StopSignal();
    }
    return result.failures.isEmpty() ? kExitDone : kExitSomeFailed;
}

void AddFolderDocuments(const QString& folder, bool recursive, QStringList& out) {
    filelist::StringBatchList list;
    QString text = folder;
    if (recursive) {
        MdlPublic::AddFolderDocs(list, text);
    } else {
        filelist::AddDocsOfFolder(list, text);
    }
    out << list.entries;
}

// Nothing is deduplicated across paths: a document named both directly and through its folder
// enters the batch twice.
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

// With the name --out, "--out=dir" gives "dir" and "--out=" gives an empty text, both true.
// Otherwise the following argument is consumed, even one that begins with a dash; that form does
// not compare arg with name, so the caller must have matched the option already.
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
