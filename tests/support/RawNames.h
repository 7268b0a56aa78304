#pragma once
// Files and folders whose names are raw bytes (no UTF-8), made and removed through the byte
// interface: Qt's own calls would go through the decoded text, which names another file.

#include <QByteArray>
#include <QString>

namespace tobrane::test {

// Makes folder/name (a file, empty, or a folder); returns the path as the program holds it
// (QFile::decodeName), which holds U+FFFD for the bad bytes.
QString MakeRawEntry(const QByteArray& folder, const QByteArray& name, bool isFolder = false);

// Removes everything inside folder whose name is no UTF-8, recursively, so that QTemporaryDir
// (which lists by text) can remove the rest.
void RemoveRawEntries(const QByteArray& folder);

// Removes a folder's raw-named contents when it goes; declare it after the TempTree.
class RawEntriesCleanup {
public:
    explicit RawEntriesCleanup(QByteArray folder) : folder_(std::move(folder)) {}
    ~RawEntriesCleanup() { RemoveRawEntries(folder_); }
    RawEntriesCleanup(const RawEntriesCleanup&) = delete;
    RawEntriesCleanup& operator=(const RawEntriesCleanup&) = delete;

private:
    QByteArray folder_;
};

}  // namespace tobrane::test
