#include "clsGetPath.h"

namespace tobrane::filelist {

void clsGetPath::GetFolder() {
    const QString title = caption_.isEmpty() ? QStringLiteral("Select a Folder...") : caption_;
    QString chosen = browser_.BrowseForFolder(title);
    // The shell answered in a NUL-terminated buffer; keep only what precedes a NUL.
    const qsizetype nul = chosen.indexOf(QChar(0));
    if (nul >= 0) {
        chosen.truncate(nul);
    }
    folder_ = chosen;
}

}  // namespace tobrane::filelist
