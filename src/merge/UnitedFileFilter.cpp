/*
 * Only the last four characters are compared, so a ".docx" entry yields "docx" and falls through
 * to the second filter.
 */
#include "UnitedFileFilter.h"

namespace tobrane::merge {

QString UnitedFileFilter(const QString& firstEntry) {
    if (firstEntry.right(4).compare(QLatin1String(".doc"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("合并到新文档(*.doc;*.docx)|*.doc;*.docx");
    }
    return QStringLiteral("合并到新文档(*.docx;*.doc)|*.docx;*.doc");
}

}  // namespace tobrane::merge
