// Start-up of a private LibreOffice: how long the supervisor waits until it is connected, and
// how much memory soffice holds right after that and with one document open.
//
//   build/bench/server_start_bench [STARTS] [DOCUMENT]
//
// TOBRANE_LO_CONFINE_READS=0 gives the same without the confinement of the server's reads.
// The starts are those of one factory, one after the other, as a program's are: the first
// makes its profile from nothing, the later ones begin where the first left its own.

#include "automation/libreoffice/LibreOfficeFactory.h"
#include "automation/libreoffice/LoApplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tobrane::automation;
using namespace tobrane::automation::libreoffice;

namespace {

// Resident memory of a process in MiB, from /proc; -1 when it cannot be read.
double ResidentMiB(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const auto match = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB"))
                           .match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qt(argc, argv);
    const int starts = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString document = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    std::vector<double> connect, idle, loaded;
    LibreOfficeFactory factory(LibreOfficeOptions::FromEnvironment());
    for (int i = 0; i < starts; ++i) {
        auto app = factory.Create();
        auto* lo = dynamic_cast<LoApplication*>(app.get());
        if (lo == nullptr) {
            std::fprintf(stderr, "no server: %s\n", qPrintable(factory.LastError()));
            return 1;
        }
        connect.push_back(double(lo->Server().StartTime().count()));
        idle.push_back(ResidentMiB(lo->Server().Pid()));
        if (!document.isEmpty()) {
            auto doc = app->Documents().Open(document, true);
            loaded.push_back(ResidentMiB(lo->Server().Pid()));
            doc->Close(false);
        }
        std::printf("start %d: connected after %.0f ms (%d restarts), %.0f MiB resident%s\n", i + 1,
                    connect.back(), lo->Server().Restarts(), idle.back(),
                    lo->Server().ReadsConfined() ? ", reads confined" : "");
        app->Quit();
    }
    std::printf("median of %d starts: connected after %.0f ms, %.0f MiB resident", starts,
                Median(connect), Median(idle));
    if (!loaded.empty()) {
        std::printf(", %.0f MiB with the document open", Median(loaded));
    }
    std::printf("\n");
    return 0;
}
