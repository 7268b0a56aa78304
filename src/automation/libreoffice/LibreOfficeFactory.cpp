#include "LibreOfficeFactory.h"

#include "LoApplication.h"
#include "LoErrors.h"

namespace tobrane::automation::libreoffice {

LibreOfficeFactory::LibreOfficeFactory()
    : LibreOfficeFactory(LibreOfficeOptions::FromEnvironment()) {}

LibreOfficeFactory::LibreOfficeFactory(LibreOfficeOptions options) : options_(std::move(options)) {}

std::unique_ptr<Application> LibreOfficeFactory::Create() {
    lastError_.clear();
    try {
        LibreOfficeOptions options = options_;
        options.readable << RunFiles();
        auto server = std::make_unique<LoServer>(options);
        server->SetWhileStarting(WhileStarting());
        if (!server->Start(&lastError_)) {
            return nullptr;
        }
        return std::make_unique<LoApplication>(std::move(server));
    } catch (const css::uno::Exception& e) {
        lastError_ = ToQString(e.Message);
    } catch (const std::exception& e) {
        lastError_ = QString::fromLocal8Bit(e.what());
    } catch (...) {
        // cppu's bootstrap failure is no std::exception
        lastError_ = QStringLiteral("the LibreOffice installation cannot be used");
    }
    return nullptr;
}

}  // namespace tobrane::automation::libreoffice
