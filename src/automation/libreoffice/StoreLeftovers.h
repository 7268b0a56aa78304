#pragma once
// What a store that did not finish leaves in the destination's folder: soffice writes the new
// file as luNNNN.tmp beside it and then copies that into the destination, so a server killed
// or crashed during a store leaves the temporary file, and a destination that is partly or
// wholly written although the store was never confirmed.

#include <QSet>
#include <QString>

namespace tobrane::automation::libreoffice {

class StoreLeftovers {
public:
    // Before the store: notes the folder's lu*.tmp files and whether the destination exists.
    explicit StoreLeftovers(const QString& destination);
    // After a failed store: removes the lu*.tmp files that were not there before, and the
    // destination when the store created it. Nothing else is touched.
    void Remove() const;

private:
    QString destination_;
    QString folder_;
    QSet<QString> before_;
    bool existed_ = false;
};

}  // namespace tobrane::automation::libreoffice
