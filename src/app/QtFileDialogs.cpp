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
