#include "LoServerScript.h"

#include "BodyScript.h"
#include "LoErrors.h"

#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/script/provider/theMasterScriptProviderFactory.hpp>

namespace tobrane::automation::libreoffice {

namespace {

constexpr char kLibrary[] = "TobraneReaders";
constexpr char kModule[] = "Body";

}  // namespace

bool ServerScript::Install() {
    const auto context = link_.Context();
    Reference<css::script::XLibraryContainer> libraries(
        context->getServiceManager()->createInstanceWithContext(
            "com.sun.star.script.ApplicationScriptLibraryContainer", context),
        UNO_QUERY_THROW);
    const OUString library = OUString::createFromAscii(kLibrary);
    if (!libraries->hasByName(library)) {
        libraries->createLibrary(library);
    }
    Reference<css::container::XNameContainer> modules(libraries->getByName(library),
                                                      UNO_QUERY_THROW);
    const OUString module = OUString::createFromAscii(kModule);
    const OUString source = OUString::createFromAscii(kBodyScript);
    OUString installed;
    if (modules->hasByName(module)) {
        modules->getByName(module) >>= installed;
    }
    // Replacing a module that is already there would pull its functions from under the
    // scripts another reader of this server holds: the server crashes when they run.
    if (installed != source) {
        if (modules->hasByName(module)) {
            modules->removeByName(module);
        }
        modules->insertByName(module, Any(source));
    }
    libraries->loadLibrary(library);
    provider_ =
        css::script::provider::theMasterScriptProviderFactory::get(context)->createScriptProvider(
            Any(OUString()));
    return provider_.is();
}

// A new script for every call, let go once it ran: one still held when the server terminates
// outlives its Basic there, and releasing it then crashes soffice on its way out.
Reference<css::script::provider::XScript> ServerScript::Script(const char* function) {
    const OUString uri = "vnd.sun.star.script:" + OUString::createFromAscii(kLibrary) + "." +
                         OUString::createFromAscii(kModule) + "." +
                         OUString::createFromAscii(function) +
                         "?language=Basic&location=application";
    return provider_->getScript(uri);
}

std::optional<Any> ServerScript::Call(const char* function, const css::uno::Sequence<Any>& args) {
    if (state_ == State::Unavailable) {
        return std::nullopt;
    }
    try {
        if (state_ == State::Unknown) {
            state_ = Install() ? State::Ready : State::Unavailable;
            if (state_ == State::Unavailable) {
                return std::nullopt;
            }
        }
        css::uno::Sequence<sal_Int16> outIndex;
        css::uno::Sequence<Any> out;
        Any result = Script(function)->invoke(args, outIndex, out);
        if (!result.hasValue()) {
            return std::nullopt;  // the function's own error path
        }
        return result;
    } catch (const css::lang::DisposedException&) {
        throw;  // a dead bridge reaches the caller as such
    } catch (const css::uno::Exception&) {
        // Script framework errors: the module is missing or failed to run.
        state_ = state_ == State::Unknown ? State::Unavailable : state_;
        return std::nullopt;
    }
}

}  // namespace tobrane::automation::libreoffice
