#pragma once
// The floors: the plainest UNO calls that do a job in one server, with none of our backend's
// document code in between. Our supervisor only starts and stops the soffice process and hands
// over its component context.

#include <QString>
#include <QStringList>

#include <memory>

namespace tobrane::bench {

class PlainOffice {
public:
    // Starts a private soffice; throws std::runtime_error when it cannot.
    PlainOffice();
    ~PlainOffice();  // stops it
    PlainOffice(const PlainOffice&) = delete;
    PlainOffice& operator=(const PlainOffice&) = delete;

    // loadComponentFromURL (hidden, read-only) and storeToURL to `target` with the filter of its
    // extension, then close: the floor of any layout-aware split. Returns seconds.
    double LoadAndStore(const QString& source, const QString& target);

    // The first source loaded once; each further source inserted at the end with
    // XDocumentInsertable::insertDocumentFromURL after a paragraph that starts a new page; stored
    // to target once, or after every source when storeEach. Returns seconds.
    double Merge(const QStringList& sources, const QString& target, bool storeEach);

private:
    struct Server;
    std::unique_ptr<Server> server_;
};

}  // namespace tobrane::bench
