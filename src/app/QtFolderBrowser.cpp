#include "QtFolderBrowser.h"

#include "DialogOwner.h"

#include <QDir>
#include <QFileDialog>

namespace tobrane::app {

QString QtFolderBrowser::BrowseForFolder(const QString& caption) {
    const QString folder = QFileDialog::getExistingDirectory(DialogOwner(), caption);
    return folder.isEmpty() ? QString() : QDir::toNativeSeparators(folder);
}

}  // namespace tobrane::app
