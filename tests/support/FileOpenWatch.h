#pragma once
// Tells whether any process opened one file since the watch began (inotify): for files that a
// server must never read, such as the target of a link in a document.

#include <QString>

namespace tobrane::test {

class FileOpenWatch {
public:
    explicit FileOpenWatch(const QString& path);  // the file must exist
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    bool watching() const { return watch_ >= 0; }
    // How often the file was opened so far (read or not).
    int opens();

private:
    int fd_ = -1;
    int watch_ = -1;
    int opens_ = 0;
};

}  // namespace tobrane::test
