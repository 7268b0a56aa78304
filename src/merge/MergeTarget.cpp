/*
 * Answers the run's questions about the target from its text, its extension and the file system,
 * keeping no state and changing no file.
 */
#include "MergeTarget.h"

#include "automation/Word.h"
#include "common/FileIdentity.h"
#include "common/MdlPublic.h"

#include <QFileInfo>

namespace tobrane::merge {

namespace {

bool IsExt(const QString& ext, const char* wanted) {
    return ext.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

bool IsFileAt(const QString& path) {
    const QFileInfo info(path);
    // exists() and isDir() follow symbolic links: a link to a folder is no file, and a dangling
    // link counts as absent.
    return !path.isEmpty() && info.exists() && !info.isDir();
}

}  // namespace

bool IsBadTargetName(const QString& text) {
    return text.trimmed().isEmpty() || text.endsWith(MdlPublic::PathSeparator()) ||
           text.contains(QLatin1Char('?'));
}

bool TargetExists(const QString& text) {
    // Hidden files count too: overwriting one unasked would lose it.
    return IsFileAt(text.trimmed()) || IsFileAt(text);
}

bool TargetIsSource(const QString& text, const QString& sourcePath) {
    // Both spellings are tried, since a file may stand under the name with its outer spaces or
    // without them.
    for (const QString& target : {text, text.trimmed()}) {
        if (!IsFileAt(target) || !IsFileAt(sourcePath)) {
            continue;
        }
        if (SameFile(target, sourcePath)) {
            return true;
        }
    }
    return false;
}

std::optional<int> TargetFormat(const QString& targetExt) {
    if (IsExt(targetExt, ".docx")) {
        return automation::wdFormatXMLDocument;
    }
    if (IsExt(targetExt, ".doc")) {
        return automation::wdFormatDocument;
    }
    return std::nullopt;
}

bool NeedsConversion(const QString& targetExt, const QString& sourceExt) {
    // True only for this pair: ".DOC" into ".docx" is converted, while ".doc" into ".doc" is not.
    return IsExt(targetExt, ".docx") && IsExt(sourceExt, ".doc");
}

}  // namespace tobrane::merge
