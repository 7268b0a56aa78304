/*
 * Starts a server for each call and wraps it in an Application, turning whatever is thrown on the
 * way into an error text and a null result. Both ways of creating one go through Start, which
 * works on local copies and takes the lock only to store the error.
 */
#include "LibreOfficeFactory.h"

#include "LoApplication.h"
#include "LoErrors.h"
#include "ProfileSeed.h"

namespace tobrane::automation::libreoffice {

LibreOfficeFactory::LibreOfficeFactory()
    : LibreOfficeFactory(LibreOfficeOptions::FromEnvironment()) {}

LibreOfficeFactory::LibreOfficeFactory(LibreOfficeOptions options)
    : options_(std::move(options)), seed_(std::make_shared<ProfileSeed>()) {}

std::unique_ptr<Application> LibreOfficeFactory::Create() {
    return Start(RunFiles(), WhileStarting());
}

std::unique_ptr<Application> LibreOfficeFactory::CreateReading(const QStringList& readable) {
    return Start(readable, {});
}

std::unique_ptr<Application> LibreOfficeFactory::Start(const QStringList& readable,
                                                       const std::function<void()>& whileStarting) {
    // Servers of a pool are created side by side: each start keeps its reason to itself.
    QString error;
    std::unique_ptr<Application> app;
    try {
        // A copy, so that one start's readable files don't pile up in options_ or reach a start on
        // another thread.
        LibreOfficeOptions options = options_;
        options.readable << readable;
        // A seed given in the options wins over the one this factory's servers share.
        if (!options.seed) {
            options.seed = seed_;
        }
        auto server = std::make_unique<LoServer>(options);
        server->SetWhileStarting(whileStarting);
        if (server->Start(&error)) {
            app = std::make_unique<LoApplication>(std::move(server));
        }
    } catch (const css::uno::Exception& e) {
        error = ToQString(e.Message);
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        // cppu's bootstrap failure is no std::exception
        error = QStringLiteral("the LibreOffice installation cannot be used");
    }
    const std::lock_guard lock(mutex_);
    // Each start overwrites this, a successful one too, so after parallel starts LastError() tells
    // of the one that finished last.
    lastError_ = error;
    return app;
}

QString LibreOfficeFactory::LastError() const {
    const std::lock_guard lock(mutex_);
    return lastError_;
}

}  // namespace tobrane::automation::libreoffice
