#pragma once
// Where LibreOffice lives and how long each kind of call may take before the server is killed.

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace tobrane::automation::libreoffice {

class ProfileSeed;

struct LibreOfficeOptions {
    QString programDir;     // holds soffice.bin and fundamentalrc
    QString sofficeBinary;  // empty: programDir/soffice.bin
    std::chrono::milliseconds startDeadline{60000};
    std::chrono::milliseconds loadDeadline{120000};
    std::chrono::milliseconds storeDeadline{120000};
    std::chrono::milliseconds callDeadline{60000};
    std::chrono::milliseconds stopDeadline{10000};
    // All calls for one document (a source with its parts, a merge source) together.
    std::chrono::milliseconds documentDeadline{1800000};
    // The server is stopped once its resident memory passes this (0: no limit).
    qint64 memoryLimitMb = 2048;
    // soffice gets a network of its own, with nothing in it, where the system allows one.
    bool isolateNetwork = true;
    // soffice reads no file but the system's, its profile's and those in `readable` (the run's
    // sources and its own folder), where the kernel allows (Landlock): what a document links
    // to elsewhere is never opened. TOBRANE_LO_CONFINE_READS=0 turns it off.
    bool confineReads = true;
    QStringList readable;
    // Bodies and pages read inside the server by our Basic module; off, they are read call by
    // call over the bridge (the way a server without Basic is read).
    bool inServerReader = true;
    // A fault for tests: loading a file whose name contains this kills the server in the
    // middle of the load, as a document that crashes it would.
    QString crashOnLoad;
    // Where the server's new profile begins (ProfileSeed); none: an empty one.
    std::shared_ptr<ProfileSeed> seed;

    // The program folder the build found and the defaults above, each deadline overridden by
    // its environment variable when that holds a positive number of milliseconds:
    // TOBRANE_LO_START_TIMEOUT_MS, TOBRANE_LO_LOAD_TIMEOUT_MS, TOBRANE_LO_STORE_TIMEOUT_MS,
    // TOBRANE_LO_CALL_TIMEOUT_MS, TOBRANE_LO_STOP_TIMEOUT_MS, TOBRANE_LO_DOCUMENT_TIMEOUT_MS. The
    // memory limit is the smaller of 2 GB and a quarter of the machine's memory, or
    // TOBRANE_LO_MEMORY_LIMIT_MB. TOBRANE_LO_IN_SERVER_READER=0 turns the in-server reader off;
    // TOBRANE_LO_CONFINE_READS=0 lets the server read any file, TOBRANE_LO_READABLE (a path
    // list) names more that it may read; TOBRANE_LO_FAULT_CRASH_ON_LOAD sets the fault.
    static LibreOfficeOptions FromEnvironment();
};

}  // namespace tobrane::automation::libreoffice
