/*
 * Drives soffice through bare UNO calls and times the steps, which gives the backend's runs
 * something plain to be compared with. The constructor starts the process and takes its desktop as
 * the component loader. The jobs load through that loader, store with a filter picked from the
 * target's extension and close what they opened. A UNO exception raised inside a job leaves it as
 * a std::runtime_error.
 */
#include "PlainOffice.h"

#include "TimingAutomation.h"
#include "automation/libreoffice/LibreOfficeOptions.h"
#include "automation/libreoffice/LoServer.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XDocumentInsertable.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

namespace tobrane::bench {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;
using ::rtl::OUString;

namespace {

OUString Url(const QString& path) {
    const QByteArray url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())
                               .toString(QUrl::FullyEncoded)
                               .toUtf8();
    return OUString(url.constData(), url.size(), RTL_TEXTENCODING_UTF8);
}

css::beans::PropertyValue Prop(const char* name, const Any& value) {
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

// Looks at the last suffix alone and ignores case: "old.DOC" gets the binary Word filter. Anything
// else, a name without an extension included, gets the docx filter.
OUString FilterFor(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("doc"), Qt::CaseInsensitive) == 0
               ? OUString("MS Word 97")
               : OUString("MS Word 2007 XML");
}

// storeToURL writes a copy and leaves the document's own location as it was, so one open document
// can be stored again and again. Overwrite lets a later store replace the earlier file, which
// Merge relies on when it stores after each source.
void Store(const Reference<css::lang::XComponent>& doc, const QString& target) {
    const css::beans::PropertyValue props[] = {Prop("FilterName", Any(FilterFor(target))),
                                               Prop("Overwrite", Any(true))};
    const Sequence<css::beans::PropertyValue> args(props, 2);
    Reference<css::frame::XStorable>(doc, UNO_QUERY_THROW)->storeToURL(Url(target), args);
}

// Passing true hands over ownership: if something vetoes the close, it becomes the one that has to
// close the document later.
void Close(const Reference<css::lang::XComponent>& doc) {
    Reference<css::util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
}

// UNO exceptions don't derive from std::exception, so a caller that catches std::exception would
// miss them. The error is returned rather than thrown, so that the throw stays visible at the end
// of each catch block.
std::runtime_error Failure(const char* what, const css::uno::Exception& e) {
    return std::runtime_error(std::string(what) + ": " +
                              OUStringToOString(e.Message, RTL_TEXTENCODING_UTF8).getStr());
}

}  // namespace

namespace {
automation::libreoffice::LibreOfficeOptions WithReadable(const QStringList& readable) {
    auto options = automation::libreoffice::LibreOfficeOptions::FromEnvironment();
    options.readable << readable;
    return options;
}
}  // namespace

// Keeps the process and its loader together. The loader is null until the constructor of
// PlainOffice has started the process, so nothing can be loaded before that.
struct PlainOffice::Server {
    explicit Server(const QStringList& readable) : process(WithReadable(readable)) {}
    automation::libreoffice::LoServer process;
    Reference<css::frame::XComponentLoader> loader;

    Reference<css::lang::XComponent> Load(const QString& path) { return LoadUrl(Url(path)); }
    // Takes a URL as it stands, so Split can also pass "private:factory/swriter" to get a new
    // empty document.
    Reference<css::lang::XComponent> LoadUrl(const OUString& url) {
        const css::beans::PropertyValue props[] = {
            Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true)),
            Prop("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
            Prop("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE))};
        const Sequence<css::beans::PropertyValue> args(props, 4);
        Reference<css::lang::XComponent> doc = loader->loadComponentFromURL(url, "_blank", 0, args);
        // A failed load can come back as a null reference instead of an exception. This
        // runtime_error isn't a UNO exception, so it passes the catch blocks of the jobs
        // unchanged.
        if (!doc.is()) {
            throw std::runtime_error(
                "no document from " +
                std::string(OUStringToOString(url, RTL_TEXTENCODING_UTF8).getStr()));
        }
        return doc;
    }
};

PlainOffice::PlainOffice(const QStringList& readable)
    : server_(std::make_unique<Server>(readable)) {
    QString error;
    if (!server_->process.Start(&error)) {
        throw std::runtime_error("no LibreOffice server: " + error.toStdString());
    }
    server_->loader.set(server_->process.Desktop(), UNO_QUERY_THROW);
}

PlainOffice::~PlainOffice() {
    // The loader is a reference into the other process, so it is released while that process still
    // runs to take the release.
    server_->loader.clear();
    server_->process.Stop();
}

double PlainOffice::LoadAndStore(const QString& source, const QString& target, CallTimes* times) {
    CallTimes none;
    // Without a caller's table the steps are recorded in a local one and dropped, so the same code
    // runs either way.
    CallTimes& steps = times != nullptr ? *times : none;
    try {
        QElapsedTimer timer;
        timer.start();
        const auto doc = steps.Time("floor: load", [&] { return server_->Load(source); });
        steps.Time("floor: store", [&] { Store(doc, target); });
        steps.Time("floor: close", [&] { Close(doc); });
        return timer.elapsed() / 1000.0;
    } catch (const css::uno::Exception& e) {
        throw Failure("load and store", e);
    }
}

// Cuts the source at page starts. With 10 pages and every = 4, first takes 0, 4 and 8: the parts
// are pages 1 to 4, 5 to 8 and 9 to 10, and the result is 3. every must be above zero, because the
// loop advances by it.
int PlainOffice::Split(const QString& source, int every, const QString& outDir, CallTimes& times) {
    try {
        // A hidden load returns before the layout is done; the next call waits for it.
        const auto doc = times.Time("load the source", [&] { return server_->Load(source); });
        // The arguments are thrown away; the call is made for its wait. Without it the layout's
        // time would be counted under the page walk.
        times.Time("the source's layout (the next call waits)",
                   [&] { Reference<css::frame::XModel>(doc, UNO_QUERY_THROW)->getArgs(); });
        const Reference<css::frame::XController> controller =
            Reference<css::frame::XModel>(doc, UNO_QUERY_THROW)->getCurrentController();
        const Reference<css::text::XText> text =
            Reference<css::text::XTextDocument>(doc, UNO_QUERY_THROW)->getText();
        const Reference<css::text::XTextViewCursor> view =
            Reference<css::text::XTextViewCursorSupplier>(controller, UNO_QUERY_THROW)
                ->getViewCursor();
        const Reference<css::text::XPageCursor> pages(view, UNO_QUERY_THROW);
        std::vector<Reference<css::text::XTextRange>> starts;
        times.Time("walk the pages", [&] {
            pages->jumpToFirstPage();
            pages->jumpToStartOfPage();
            for (;;) {
                // The view cursor moves on with the walk, so each page start is kept in a text
                // cursor of its own.
                starts.emplace_back(text->createTextCursorByRange(view->getStart()).get());
                const sal_Int16 page = pages->getPage();
                // The walk ends when the jump fails or the page number doesn't rise. The second
                // test stops the loop on the last page even if the jump reports success there.
                if (!pages->jumpToNextPage() || pages->getPage() <= page) {
                    break;
                }
                pages->jumpToStartOfPage();
            }
        });
        const Reference<css::datatransfer::XTransferableSupplier> from(controller, UNO_QUERY_THROW);
        int parts = 0;
        for (size_t first = 0; first < starts.size(); first += every) {
            const size_t next = first + every;
            const auto data = times.Time("select the part, take its transferable", [&] {
                // false moves the cursor and drops the old selection; true extends the selection
                // from there. The part therefore runs up to the start of the next part's first
                // page, or to the end of the text for the last part.
                view->gotoRange(starts[first], false);
                if (next < starts.size()) {
                    view->gotoRange(starts[next], true);
                } else {
                    view->gotoEnd(true);
                }
                // The transferable is made from the controller's current selection, so the
                // selecting has to come first.
                return from->getTransferable();
            });
            const auto part = times.Time(
                "new hidden document", [&] { return server_->LoadUrl("private:factory/swriter"); });
            // The data goes straight from one controller to the other, without the system
            // clipboard.
            times.Time("insertTransferable", [&] {
                Reference<css::datatransfer::XTransferableSupplier>(
                    Reference<css::frame::XModel>(part, UNO_QUERY_THROW)->getCurrentController(),
                    UNO_QUERY_THROW)
                    ->insertTransferable(data);
            });
            times.Time("the part's layout (the next call waits)",
                       [&] { Reference<css::frame::XModel>(part, UNO_QUERY_THROW)->getArgs(); });
            ++parts;
            times.Time("store the part",
                       [&] { Store(part, outDir + QStringLiteral("/plain%1.docx").arg(parts)); });
            times.Time("close the part", [&] { Close(part); });
        }
        times.Time("close the source", [&] { Close(doc); });
        return parts;
    } catch (const css::uno::Exception& e) {
        throw Failure("plain split", e);
    }
}

// Needs at least one source, since the first one becomes the document that the others are added
// to. With three sources, storeEach stores three times, otherwise once. The returned time includes
// the close.
double PlainOffice::Merge(const QStringList& sources, const QString& target, bool storeEach) {
    try {
        QElapsedTimer timer;
        timer.start();
        const auto doc = server_->Load(sources.first());
        const Reference<css::text::XText> text =
            Reference<css::text::XTextDocument>(doc, UNO_QUERY_THROW)->getText();
        if (storeEach) {
            Store(doc, target);
        }
        for (int i = 1; i < sources.size(); ++i) {
            // The text has grown since the last round, so a new cursor is taken to its present
            // end.
            const Reference<css::text::XTextCursor> cursor = text->createTextCursor();
            cursor->gotoEnd(false);
            // The page break is a property of a whole paragraph. Set without this new paragraph,
            // it would move the last paragraph of the previous source to a new page.
            text->insertControlCharacter(Reference<css::text::XTextRange>(cursor.get()),
                                         css::text::ControlCharacter::PARAGRAPH_BREAK, false);
            Reference<css::beans::XPropertySet>(cursor, UNO_QUERY_THROW)
                ->setPropertyValue("BreakType", Any(css::style::BreakType_PAGE_BEFORE));
            Reference<css::document::XDocumentInsertable>(cursor, UNO_QUERY_THROW)
                ->insertDocumentFromURL(Url(sources[i]), {});
            if (storeEach) {
                Store(doc, target);
            }
        }
        if (!storeEach) {
            Store(doc, target);
        }
        Close(doc);
        return timer.elapsed() / 1000.0;
    } catch (const css::uno::Exception& e) {
        throw Failure("plain merge", e);
    }
}

}  // namespace tobrane::bench
