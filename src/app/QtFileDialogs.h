#pragma once

#include "common/platform/FileDialogs.h"

namespace tobrane::app {

// "Desc|*.a;*.b" (several pairs joined by "|") in Qt's form "Desc (*.a *.b)", pairs joined by
// ";;".
QString QtFileFilter(const QString& windowsFilter);

// QFileDialog: several existing files to open; a name to save, exactly as chosen or typed.
class QtFileDialogs : public platform::FileDialogs {
public:
    QStringList GetOpenFileNames(const QString& title, const QString& filter) override;
    QString GetSaveFileName(const QString& title, const QString& filter) override;
    void OpenFileNamesThen(const QString& title, const QString& filter,
                           std::function<void(const QStringList&)> done) override;
    void SaveFileNameThen(const QString& title, const QString& filter,
                          std::function<void(const QString&)> done) override;
};

}  // namespace tobrane::app
