#include "QtFileDialogs.h"

#include "DialogOwner.h"

#include <QFileDialog>

namespace tobrane::app {

// The patterns go in parentheses for Qt to read; the dialogs are told not to show them again
// after names that already carry their own ("Word文档(*.doc;*.docx)").
QString QtFileFilter(const QString& windowsFilter) {
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

// The dialog modal over the whole program, shown without a nested event loop; it deletes
// itself once answered.
QFileDialog* NewDialog(const QString& title, const QString& filter) {
    auto* dialog = new QFileDialog(DialogOwner(), title, QString(), QtFileFilter(filter));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    return dialog;
}

void ShowThen(QFileDialog* dialog, std::function<void(const QStringList&)> done) {
    QObject::connect(
        dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
            done(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
        });
    dialog->show();
}

}  // namespace

void QtFileDialogs::OpenFileNamesThen(const QString& title, const QString& filter,
                                      std::function<void(const QStringList&)> done) {
    QFileDialog* dialog = NewDialog(title, filter);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    ShowThen(dialog, std::move(done));
}

void QtFileDialogs::SaveFileNameThen(const QString& title, const QString& filter,
                                     std::function<void(const QString&)> done) {
    QFileDialog* dialog = NewDialog(title, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    ShowThen(dialog,
             [done = std::move(done)](const QStringList& chosen) { done(chosen.value(0)); });
}

QStringList QtFileDialogs::GetOpenFileNames(const QString& title, const QString& filter) {
    // getOpenFileNames accepts existing files only.
    return QFileDialog::getOpenFileNames(DialogOwner(), title, QString(), QtFileFilter(filter),
                                         nullptr, QFileDialog::HideNameFilterDetails);
}

QString QtFileDialogs::GetSaveFileName(const QString& title, const QString& filter) {
    // No default suffix is set, so a name typed without an extension stays without one; the
    // dialog asks before an existing file is chosen.
    return QFileDialog::getSaveFileName(DialogOwner(), title, QString(), QtFileFilter(filter),
                                        nullptr, QFileDialog::HideNameFilterDetails);
}

}  // namespace tobrane::app
