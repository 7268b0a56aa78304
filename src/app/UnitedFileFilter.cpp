/*
 * Picks the order of the two patterns from the first entry of the batch.
 */
#include "UnitedFileFilter.h"

namespace tobrane::app {

QString UnitedFileFilter(const filelist::BatchList& list) {
    // The count is tested before entry 0 is read. For "a.docx" the last four characters are
    // "docx", so it does not match.
    if (list.Count() > 0 &&
        list.Text(0).right(4).compare(QLatin1String(".doc"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("合并到新文档(*.doc;*.docx)|*.doc;*.docx");
    }
    return QStringLiteral("合并到新文档(*.docx;*.doc)|*.docx;*.doc");
}

}  // namespace tobrane::app
