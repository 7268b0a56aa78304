#pragma once
// What keeps a child soffice (the server, or a throwaway converter) away from the network.

#include <QByteArray>

#include <sys/types.h>
#include <unistd.h>

namespace tobrane::automation::libreoffice {

// The maps that keep a process's own ids inside a user namespace of its own.
struct IdMaps {
    uid_t uid = getuid();
    gid_t gid = getgid();
    QByteArray uidMap = QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1\n";
    QByteArray gidMap = QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1\n";
};

// In a child, between fork and exec (system calls only). A network namespace of its own,
// with no interface up, so that nothing a document links to (pictures, objects, fonts on a
// URL) can be fetched: a connection fails at once instead of waiting on a host. Without the
// privilege for a network namespace, one inside a user namespace of its own that keeps its
// ids. True when the process has it with its ids unchanged.
bool IsolateNetwork(const IdMaps& maps);

// Whether a child can have a network of its own here, tried once in a child that does nothing
// else: where a user namespace is allowed but its ids cannot be kept (the server's pipe is
// named after its uid), soffice must run without one.
bool NetworkIsolationWorks();

}  // namespace tobrane::automation::libreoffice
