#pragma once
// A way in for documents that the server cannot load (it crashes, hangs or returns nothing)
// while LibreOffice's command-line converter renders them: the converter, in a throwaway
// soffice with a profile of its own, writes a copy in the same format, and the server loads
// that. Sources are only read. Copies live in a private folder (mode 0700) that goes with this
// object. The converter is held as the server is: no network, no linked file read, and with
// the reads confined where the kernel allows, to the system, its folder and the source.

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace tobrane::automation::libreoffice {

class RescueConverter {
public:
    // How the converter is held, as the server's options say.
    struct Limits {
        bool isolateNetwork = true;
        bool confineReads = true;
        QStringList readable;  // besides the system's files, its own folder and the source
    };
    // soffice: the server's program (soffice.bin), run here as a converter.
    RescueConverter(QString soffice, Limits limits);
    ~RescueConverter();
    RescueConverter(const RescueConverter&) = delete;
    RescueConverter& operator=(const RescueConverter&) = delete;

    // A copy of source written by the converter within deadline; nullopt with the reason when
    // none was written (soffice exits 0 either way: only the file tells).
    std::optional<QString> Convert(const QString& source, std::chrono::milliseconds deadline,
                                   QString* why);

private:
    QString soffice_;
    Limits limits_;
    std::unique_ptr<QTemporaryDir> folder_;
    int count_ = 0;
};

}  // namespace tobrane::automation::libreoffice
