/*
 * Builds the options from the header's defaults, the build's program folder, the machine's memory
 * and the environment. Variables are read afresh on each call.
 */
#include "LibreOfficeOptions.h"

#include <QDir>
#include <QtGlobal>

#include <unistd.h>

#include <algorithm>

namespace tobrane::automation::libreoffice {

namespace {

// A variable that is unset, not a number, zero or negative leaves the value as it was.
void FromEnv(const char* name, std::chrono::milliseconds& value) {
    bool ok = false;
    const qint64 ms = qEnvironmentVariable(name).toLongLong(&ok);
    if (ok && ms > 0) {
        value = std::chrono::milliseconds(ms);
    }
}

qint64 DefaultMemoryLimitMb() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // With 4 GB of memory, 1048576 pages of 4096 bytes give 1024 MB; 16 GB would give 4096, which
    // the minimum below cuts to 2048. The cast comes first so that the product is worked out in 64
    // bits.
    const qint64 quarter = pages > 0 && pageSize > 0
                               ? static_cast<qint64>(pages) * pageSize / 4 / (1024 * 1024)
                               : 2048;
    return std::min<qint64>(2048, quarter);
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
    FromEnv("TOBRANE_LO_DOCUMENT_TIMEOUT_MS", o.documentDeadline);
    o.memoryLimitMb = DefaultMemoryLimitMb();
    bool ok = false;
    const qint64 mb = qEnvironmentVariable("TOBRANE_LO_MEMORY_LIMIT_MB").toLongLong(&ok);
    // Zero is ignored like any bad value, so the variable can't switch the limit off.
    if (ok && mb > 0) {
        o.memoryLimitMb = mb;
    }
    // Just the exact text "0" turns these two off; unset or anything else leaves them on.
    o.inServerReader = qEnvironmentVariable("TOBRANE_LO_IN_SERVER_READER") != QStringLiteral("0");
    o.confineReads = qEnvironmentVariable("TOBRANE_LO_CONFINE_READS") != QStringLiteral("0");
    o.readable = qEnvironmentVariable("TOBRANE_LO_READABLE")
                     .split(QDir::listSeparator(), Qt::SkipEmptyParts);
    o.crashOnLoad = qEnvironmentVariable("TOBRANE_LO_FAULT_CRASH_ON_LOAD");
    return o;
}

}  // namespace tobrane::automation::libreoffice
