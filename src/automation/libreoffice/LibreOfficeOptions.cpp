#include "LibreOfficeOptions.h"

#include <QtGlobal>

namespace tobrane::automation::libreoffice {

namespace {

void FromEnv(const char* name, std::chrono::milliseconds& value) {
    bool ok = false;
    const qint64 ms = qEnvironmentVariable(name).toLongLong(&ok);
    if (ok && ms > 0) {
        value = std::chrono::milliseconds(ms);
    }
}

}  // namespace

LibreOfficeOptions LibreOfficeOptions::FromEnvironment() {
    LibreOfficeOptions o;
    o.programDir = QStringLiteral(TOBRANE_LO_PROGRAM_DIR);
    FromEnv("TOBRANE_LO_START_TIMEOUT_MS", o.startDeadline);
    FromEnv("TOBRANE_LO_LOAD_TIMEOUT_MS", o.loadDeadline);
    FromEnv("TOBRANE_LO_STORE_TIMEOUT_MS", o.storeDeadline);
    FromEnv("TOBRANE_LO_CALL_TIMEOUT_MS", o.callDeadline);
    FromEnv("TOBRANE_LO_STOP_TIMEOUT_MS", o.stopDeadline);
    o.inServerReader = qEnvironmentVariable("TOBRANE_LO_IN_SERVER_READER") != QStringLiteral("0");
    return o;
}

}  // namespace tobrane::automation::libreoffice
