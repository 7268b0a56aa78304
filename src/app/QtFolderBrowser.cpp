/*
 * Asks the user for a folder, either blocking until the answer or returning at once and reporting
 * through a callback. Both ways give the path with native separators, and an empty string when the
 * user cancels.
 */
#include "QtFolderBrowser.h"

#include "DialogOwner.h"

#include <QDir>
#include <QFileDialog>

namespace tobrane::app {

QString QtFolderBrowser::BrowseForFolder(const QString& caption) {
    const QString folder = QFileDialog::getExistingDirectory(DialogOwner(), caption);
    return folder.isEmpty() ? QString() : QDir::toNativeSeparators(folder);
}

void QtFolderBrowser::BrowseForFolderThen(const QString& caption,
                                          std::function<void(const QString&)> done) {
    auto* dialog = new QFileDialog(DialogOwner(), caption);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // The callback is moved into the connection because this function returns before the user
    // answers. It runs on cancel too, with an empty string, so the caller always learns that the
    // dialog has ended.
    QObject::connect(
        dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
            const QString folder =
                result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
            done(folder.isEmpty() ? QString() : QDir::toNativeSeparators(folder));
        });
    dialog->show();
}

}  // namespace tobrane::app
