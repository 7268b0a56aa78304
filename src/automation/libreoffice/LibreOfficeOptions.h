#pragma once
// Where LibreOffice lives and how long each kind of call may take before the server is killed.

#include <QString>

#include <chrono>

namespace tobrane::automation::libreoffice {

struct LibreOfficeOptions {
    QString programDir;     // holds soffice.bin and fundamentalrc
    QString sofficeBinary;  // empty: programDir/soffice.bin
    std::chrono::milliseconds startDeadline{60000};
    std::chrono::milliseconds loadDeadline{120000};
    std::chrono::milliseconds storeDeadline{120000};
    std::chrono::milliseconds callDeadline{60000};
    std::chrono::milliseconds stopDeadline{10000};
    // Bodies and pages read inside the server by our Basic module; off, they are read call by
    // call over the bridge (the way a server without Basic is read).
    bool inServerReader = true;

    // The program folder the build found and the defaults above, each deadline overridden by
    // its environment variable when that holds a positive number of milliseconds:
    // TOBRANE_LO_START_TIMEOUT_MS, TOBRANE_LO_LOAD_TIMEOUT_MS, TOBRANE_LO_STORE_TIMEOUT_MS,
    // TOBRANE_LO_CALL_TIMEOUT_MS, TOBRANE_LO_STOP_TIMEOUT_MS; TOBRANE_LO_IN_SERVER_READER=0 turns
    // the in-server reader off.
    static LibreOfficeOptions FromEnvironment();
};

}  // namespace tobrane::automation::libreoffice
