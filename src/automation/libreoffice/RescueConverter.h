#pragma once
// A way in for documents that the server cannot load (it crashes, hangs or returns nothing)
// while LibreOffice's command-line converter renders them: the converter, in a throwaway
// soffice with a profile of its own, writes a copy in the same format, and the server loads
// that. Sources are only read. Copies live in a private folder (mode 0700) that goes with this
// object.

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace tobrane::automation::libreoffice {

class RescueConverter {
public:
    // soffice: the server's program (soffice.bin), run here as a converter.
    explicit RescueConverter(QString soffice);
    ~RescueConverter();
    RescueConverter(const RescueConverter&) = delete;
    RescueConverter& operator=(const RescueConverter&) = delete;

    // A copy of source written by the converter within deadline; nullopt with the reason when
    // none was written (soffice exits 0 either way: only the file tells).
    std::optional<QString> Convert(const QString& source, std::chrono::milliseconds deadline,
                                   QString* why);

private:
    QString soffice_;
    std::unique_ptr<QTemporaryDir> folder_;
    int count_ = 0;
};

}  // namespace tobrane::automation::libreoffice
