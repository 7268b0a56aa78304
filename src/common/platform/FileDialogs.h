#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tobrane::platform {

// The platform's open and save dialogs. filter uses Windows' "Description|patterns" form, e.g.
// "Word文档(*.doc;*.docx)|*.doc;*.docx"; implementations translate it.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Several existing files; the full paths in the dialog's order; empty when cancelled.
    virtual QStringList GetOpenFileNames(const QString& title, const QString& filter) = 0;
    // The path chosen or typed, as it stands (no extension added); empty when cancelled.
    // The dialog asks itself before an existing file is chosen.
    virtual QString GetSaveFileName(const QString& title, const QString& filter) = 0;

    // The same dialogs without a wait: done gets the answer when the dialog closes, and the
    // caller goes on at once (a run under way is not held). Here: asked and answered at once.
    virtual void OpenFileNamesThen(const QString& title, const QString& filter,
                                   std::function<void(const QStringList&)> done) {
        done(GetOpenFileNames(title, filter));
    }
    virtual void SaveFileNameThen(const QString& title, const QString& filter,
                                  std::function<void(const QString&)> done) {
        done(GetSaveFileName(title, filter));
    }
};

}  // namespace tobrane::platform
