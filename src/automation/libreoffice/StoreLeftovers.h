#pragma once
// What a store that did not finish leaves in the destination's folder: soffice writes the new
// file as lu<its pid><random>.tmp beside it and then copies that into the destination, so a
// server killed or crashed during a store leaves the temporary file, and a destination that is
// partly or wholly written although the store was never confirmed.

#include <QSet>
#include <QString>

namespace tobrane::automation::libreoffice {

class StoreLeftovers {
public:
    // Before the store by the server with that pid: notes its temporary files in the folder
    // and whether the destination exists.
    StoreLeftovers(const QString& destination, qint64 serverPid);
    // After a failed store: removes that server's temporary files that were not there before
    // (another program's, saving into the same folder, stay), and the destination when the
    // store created it. Nothing else is touched.
    void Remove() const;

private:
    QString destination_;
    QString folder_;
    QString pattern_;
    QSet<QString> before_;
    bool existed_ = false;
};

}  // namespace tobrane::automation::libreoffice
