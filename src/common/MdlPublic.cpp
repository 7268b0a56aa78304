/*
 * Cuts paths apart by searching the text for its last separator and last dot; the disk is not
 * consulted.
 */
#include "MdlPublic.h"

namespace tobrane::MdlPublic {

QChar PathSeparator() { return QLatin1Char('/'); }

QString GetFileExt(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.mid(dot);
}

QString GetFolderPart(const QString& path) {
    const qsizetype sep = path.lastIndexOf(PathSeparator());
    return sep < 0 ? QString() : path.left(sep + 1);
}

QString GetFileBaseName(const QString& path) {
    // 1-based positions as the definition counts them; 0 when absent.
    const qsizetype sep = path.lastIndexOf(PathSeparator()) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.')) + 1;
    // For "/a/b.txt" sep is 3 and dot is 5, so count is 1 and the result "b". In "/a.b/c" the dot
    // lies before the separator, count is -3 and the result empty.
    const qsizetype count = dot - sep - 1;
    return count > 0 ? path.mid(sep, count) : QString();
}

bool IsValidFileNameText(const QString& text) {
    static const QString refused = QStringLiteral("\\/;*?\"<>|\r\n\t ");
    for (const QChar c : text) {
        if (refused.contains(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace tobrane::MdlPublic
