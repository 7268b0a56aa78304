#pragma once
// The user installation that a new profile's first start made before it exited with 81 (it
// then wants to be started again): the later new profiles of the same factory begin with a
// copy of it and start once instead of twice, a quarter of a second or more each. Kept in a
// folder like a profile's, with its owner noted, so that a killed program's is swept as its
// profiles are; removed when the last holder lets it go.

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

class QTemporaryDir;

namespace tobrane::automation::libreoffice {

class ProfileSeed {
public:
    ProfileSeed();
    ~ProfileSeed();
    ProfileSeed(const ProfileSeed&) = delete;
    ProfileSeed& operator=(const ProfileSeed&) = delete;

    // Copies the seed into the new profile folder; false when there is none yet.
    bool CopyInto(const QString& profile);
    // The first profile offered, its soffice gone, becomes the seed; `ownerFile` holding
    // `owner` marks the seed's folder as the profile folders are marked.
    void TakeFrom(const QString& profile, const QString& ownerFile, const QByteArray& owner);

private:
    std::mutex mutex_;
    std::unique_ptr<QTemporaryDir> dir_;
    bool ready_ = false;
};

}  // namespace tobrane::automation::libreoffice
