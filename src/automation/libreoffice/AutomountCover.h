#pragma once
// Keeps a child from setting off automounts. A link to a file under an automount point (such
// as file:///net/HOST/...) has the automount daemon, which is outside the child's network of
// its own, mount a share of that host as the path is looked up, before any read of it is
// checked: in a mount namespace of the child's own, every automount point is covered by an
// empty read-only folder.

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace tobrane::automation::libreoffice {

class AutomountCover {
public:
    // The automount points of this process's mount table (read here, before fork), but for
    // those that hold a path of `needed`: the documents a user keeps on an automounted share
    // (a home folder, say) must still be there for the child.
    explicit AutomountCover(const QStringList& needed);
    explicit AutomountCover(std::vector<QByteArray> points) : points_(std::move(points)) {}

    // The outermost automount points of a mount table as /proc/self/mountinfo gives it.
    static std::vector<QByteArray> PointsIn(const QByteArray& mountInfo);

    // `points` without those that are, or lie above, a path of `needed`.
    static std::vector<QByteArray> LeavingOpen(const std::vector<QByteArray>& points,
                                               const QStringList& needed);

    const std::vector<QByteArray>& Points() const { return points_; }

    // In a child between fork and exec (system calls only), after IsolateNetwork (which gives
    // an unprivileged child the user namespace this needs) and before its reads are confined
    // (a confined process may not mount). Nothing to do where there is no automount point:
    // true. Else a mount namespace of its own that leaves the system's mounts as they are,
    // with the points covered; false when it could not have that (the child then sees the
    // system's mounts, as it would without).
    bool ApplyInChild() const;

private:
    std::vector<QByteArray> points_;
};

}  // namespace tobrane::automation::libreoffice
