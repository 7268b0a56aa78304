#pragma once
// The floors: the plainest UNO calls that do a job in one server, with none of our backend's
// document code in between. Our supervisor only starts and stops the soffice process and hands
// over its component context.

#include <QString>
#include <QStringList>

#include <memory>

namespace tobrane::bench {

class CallTimes;

class PlainOffice {
public:
    // Starts a private soffice that may read `readable` too; throws std::runtime_error when it
    // cannot.
    explicit PlainOffice(const QStringList& readable = {});
    ~PlainOffice();  // stops it
    PlainOffice(const PlainOffice&) = delete;
    PlainOffice& operator=(const PlainOffice&) = delete;

    // loadComponentFromURL (hidden, read-only) and storeToURL to `target` with the filter of its
    // extension, then close: the floor of any layout-aware split. Returns seconds; with times,
    // each step's time goes there too.
    double LoadAndStore(const QString& source, const QString& target, CallTimes* times = nullptr);

    // Not a floor: the plain steps of a split, for comparison with the backend's calls (each
    // step's time goes to `times`). Page starts from the view cursor's page walk; each part
    // selected with the view cursor, its transferable inserted into a new hidden document,
    // which is stored into outDir. No trims, no list numbers, no orientation. Returns the parts.
    int Split(const QString& source, int every, const QString& outDir, CallTimes& times);

    // The first source loaded once; each further source inserted at the end with
    // XDocumentInsertable::insertDocumentFromURL after a paragraph that starts a new page; stored
    // to target once, or after every source when storeEach. Returns seconds.
    double Merge(const QStringList& sources, const QString& target, bool storeEach);

private:
    struct Server;
    std::unique_ptr<Server> server_;
};

}  // namespace tobrane::bench
