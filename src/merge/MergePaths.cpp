/*
 * Finds the file behind an entry with "?" in its name by listing the folder and comparing names
 * one by one.
 */
#include "MergePaths.h"

#include "common/MdlPublic.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace tobrane::merge {

namespace {

// "?" stands for one character, which may be two UTF-16 code units.
bool Matches(QStringView name, QStringView pattern) {
    // n walks the name as p walks the pattern. "a?.doc" fits "ab.doc", but for "abc.doc" the "."
    // meets "c" and the match fails.
    qsizetype n = 0;
    for (qsizetype p = 0; p < pattern.size(); ++p) {
        if (n >= name.size()) {
            return false;
        }
        if (pattern[p] == QLatin1Char('?')) {
            n += (name[n].isHighSurrogate() && n + 1 < name.size() && name[n + 1].isLowSurrogate())
                     ? 2
                     : 1;
        } else if (pattern[p] == name[n]) {
            ++n;
        } else {
            return false;
        }
    }
    // Name left over after the pattern ended is no match.
    return n == name.size();
}

}  // namespace

QString FindFileName(const QString& pattern) {
    const QString folder = MdlPublic::GetFolderPart(pattern);
    // Cut by length, which relies on the folder part being the literal start of the pattern,
    // separator included.
    const QString namePattern = pattern.mid(folder.size());
    if (namePattern.isEmpty()) {
        return {};
    }
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // A stable order of our own: code-unit order, as the names are spelt.
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        if (name != QLatin1String(".") && name != QLatin1String("..") &&
            Matches(name, namePattern)) {
            return name;
        }
    }
    return {};
}

QString SourcePath(const QString& entry) {
    // The existence test comes first: for a real file "a?.doc" the search could give "a1.doc",
    // which sorts before it.
    if (!entry.contains(QLatin1Char('?')) || QFileInfo::exists(entry)) {
        return entry;
    }
    return MdlPublic::GetFolderPart(entry) + FindFileName(entry);
}

}  // namespace tobrane::merge
