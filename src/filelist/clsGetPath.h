#pragma once

#include "common/platform/FolderBrowser.h"

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace tobrane::filelist {

// The folder browser for one browse: set Caption, Flags and hwnd, call GetFolder, read Folder
// (the empty text when the browse was cancelled).
class clsGetPath {
public:
    explicit clsGetPath(platform::FolderBrowser& browser) : browser_(browser) {}

    QVariant Folder() const { return folder_; }
    void SetFolder(const QVariant& folder) { folder_ = folder; }

    qint16 Flags() const { return flags_; }
    void SetFlags(qint16 flags) { flags_ = flags; }

    // The browser's owner. The browser seam is bound to its window already, so this is kept
    // for the callers that set it.
    QWidget* hwnd() const { return hwnd_; }
    void SetHwnd(QWidget* owner) { hwnd_ = owner; }

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption) { caption_ = caption; }

    // Shows the browser with Caption, or "Select a Folder..." when it is empty.
    void GetFolder();
    // The same without a wait: done gets the folder (empty when cancelled) once the browser
    // closes, and the caller goes on at once (a run under way is not held).
    void GetFolderThen(std::function<void(const QString& folder)> done) const;

private:
    platform::FolderBrowser& browser_;
    QVariant folder_;
    qint16 flags_ = 0;
    QWidget* hwnd_ = nullptr;
    QString caption_;
};

}  // namespace tobrane::filelist
