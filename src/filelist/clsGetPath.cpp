#include "clsGetPath.h"

namespace tobrane::filelist {

namespace {

// The shell answered in a NUL-terminated buffer; keep only what precedes a NUL.
QString BeforeNul(QString chosen) {
    const qsizetype nul = chosen.indexOf(QChar(0));
    if (nul >= 0) {
        chosen.truncate(nul);
    }
    return chosen;
}

}  // namespace

void clsGetPath::GetFolder() {
    const QString title = caption_.isEmpty() ? QStringLiteral("Select a Folder...") : caption_;
    folder_ = BeforeNul(browser_.BrowseForFolder(title));
}

void clsGetPath::GetFolderThen(std::function<void(const QString& folder)> done) const {
    const QString title = caption_.isEmpty() ? QStringLiteral("Select a Folder...") : caption_;
    browser_.BrowseForFolderThen(
        title, [done = std::move(done)](const QString& chosen) { done(BeforeNul(chosen)); });
}

}  // namespace tobrane::filelist
