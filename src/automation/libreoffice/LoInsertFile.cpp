#include "LoInsertFile.h"

#include "InteractionHandler.h"
#include "LoDocumentProperties.h"
#include "LoErrors.h"
#include "LoFileForInsert.h"
#include "LoInsertAhead.h"
#include "LoLists.h"
#include "LoOpenDocument.h"
#include "LoPageStyles.h"
#include "LoWord97Lists.h"

#include <rtl/ref.hxx>

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XContainerQuery.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XDocumentInsertable.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextSection.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace tobrane::automation::libreoffice {

namespace {

// A file the server could not open goes in through the converter's copy of it; a plain
// conversion of a file (see Workspace::plainCopies) goes in from that file.
QString InsertSource(const Workspace& workspace, const QString& file) {
    QString path = file;
    const auto plain = workspace.plainCopies.find(path);
    if (plain != workspace.plainCopies.end()) {
        const QFileInfo copy(path);
        const QFileInfo source(plain->second.source);
        if (copy.size() == plain->second.size && copy.lastModified() == plain->second.modified &&
            source.isFile()) {
            path = source.absoluteFilePath();
        }
    }
    const auto rescued = workspace.rescuedCopies.find(path);
    return rescued == workspace.rescuedCopies.end() ? path : rescued->second;
}

Reference<css::lang::XComponent> LoadHidden(Workspace& workspace, const QString& file,
                                            bool readOnly, InteractionHandler* handler) {
    try {
        return workspace.link.Desktop()->loadComponentFromURL(FileUrl(file), "_blank", 0,
                                                              HiddenLoadArgs(readOnly, handler));
    } catch (const css::io::IOException&) {
        return {};
    } catch (const css::lang::IllegalArgumentException&) {
        return {};
    }
}

// The Writer filter that reads `file`, found the way a load finds it; empty when none does.
// A web page is detected as one for the web editor: the text document's own filter of that
// type reads it.
OUString WriterFilterFor(Workspace& workspace, const QString& file) {
    const Reference<css::uno::XComponentContext> context = workspace.link.Context();
    const auto services = context->getServiceManager();
    Reference<css::document::XTypeDetection> detection(
        services->createInstanceWithContext("com.sun.star.document.TypeDetection", context),
        UNO_QUERY_THROW);
    auto descriptor = Props({Prop("URL", Any(FileUrl(file)))});
    const OUString type = detection->queryTypeByDescriptor(descriptor, true);
    if (type.isEmpty()) {
        return {};
    }
    OUString detected;
    for (const auto& prop : descriptor) {
        if (prop.Name == "FilterName") {
            prop.Value >>= detected;
        }
    }
    Reference<css::container::XContainerQuery> filters(
        services->createInstanceWithContext("com.sun.star.document.FilterFactory", context),
        UNO_QUERY_THROW);
    css::uno::Sequence<css::beans::NamedValue> wanted(2);
    wanted.getArray()[0] = css::beans::NamedValue("Type", Any(type));
    wanted.getArray()[1] =
        css::beans::NamedValue("DocumentService", Any(OUString("com.sun.star.text.TextDocument")));
    const auto found = filters->createSubSetEnumerationByProperties(wanted);
    OUString first;
    while (found->hasMoreElements()) {
        css::uno::Sequence<css::beans::PropertyValue> props;
        found->nextElement() >>= props;
        OUString name;
        sal_Int32 flags = 0;
        for (const auto& prop : props) {
            if (prop.Name == "Name") {
                prop.Value >>= name;
            } else if (prop.Name == "Flags") {
                prop.Value >>= flags;
            }
        }
        if ((flags & 1) == 0) {  // cannot import
            continue;
        }
        if (name == detected) {
            return name;
        }
        if (first.isEmpty()) {
            first = name;
        }
    }
    return first;
}

bool IsWebPage(const Reference<css::lang::XComponent>& loaded) {
    Reference<css::lang::XServiceInfo> info(loaded, UNO_QUERY);
    return info.is() && info->supportsService("com.sun.star.text.WebDocument");
}

// The file read by the text document's own filter of its type, as a document without a view
// (nothing to lay out); null where that cannot be done. A copy read this way can lay out
// differently once inserted (a real .docx gained a page): only for files the usual load
// cannot give as a text document.
Reference<css::lang::XComponent> LoadWithoutView(Workspace& workspace, const QString& file,
                                                 InteractionHandler* handler) {
    Reference<css::lang::XComponent> model;
    try {
        const OUString filter = WriterFilterFor(workspace, file);
        if (filter.isEmpty()) {
            return {};
        }
        const Reference<css::uno::XComponentContext> context = workspace.link.Context();
        model.set(context->getServiceManager()->createInstanceWithContext(
                      "com.sun.star.text.TextDocument", context),
                  UNO_QUERY_THROW);
        auto args = HiddenLoadArgs(true, handler);
        const sal_Int32 n = args.getLength();
        args.realloc(n + 2);
        args.getArray()[n] = Prop("URL", Any(FileUrl(file)));
        args.getArray()[n + 1] = Prop("FilterName", Any(filter));
        Reference<css::frame::XLoadable>(model, UNO_QUERY_THROW)->load(args);
        return model;
    } catch (const css::lang::DisposedException&) {
        throw;
    } catch (const css::uno::Exception&) {
        CloseQuietly(model);
        return {};
    }
}

bool StoreCopy(const Reference<css::lang::XComponent>& loaded, const QString& copy,
               const char* filter) {
    try {
        Reference<css::frame::XStorable>(loaded, UNO_QUERY_THROW)
            ->storeToURL(FileUrl(copy),
                         Props({Prop("FilterName", Any(OUString::createFromAscii(filter))),
                                Prop("Overwrite", Any(true))}));
    } catch (const css::io::IOException&) {
        return false;
    }
    return QFileInfo(copy).isFile();
}

// The formats a copy to insert is stored in, best first. The server's own keeps the file's
// sections; some documents it cannot write in it (some drawing shapes fail its writer): they
// go in as Word 97, which keeps their text but not their sections. (Its Word 2007 XML copy of
// such a document crashed the server as it went in.)
struct CopyFormat {
    const char* filter;
    const char* file;
};
constexpr CopyFormat kCopyFormats[] = {{kWriterFilter, "insert.odt"},
                                       {kWord97Filter, "insert.doc"}};

}  // namespace

QString ConvertForInsert(Workspace& workspace, const InsertInto& target, const QString& file,
                         const QTemporaryDir& dir, bool& passwordAsked,
                         std::vector<TrackedChange>& changes, CopyNames* own) {
    rtl::Reference<InteractionHandler> handler(new InteractionHandler);
    Reference<css::lang::XComponent> loaded =
        LoadHidden(workspace, InsertSource(workspace, file), true, handler.get());
    passwordAsked = handler->PasswordAsked();
    if (IsWebPage(loaded)) {
        // Opened for the web editor, whose document cannot be stored as a text document.
        if (auto text = LoadWithoutView(workspace, InsertSource(workspace, file), handler.get());
            text.is()) {
            CloseOrDispose(loaded);
            loaded = text;
        }
    }
    if (!loaded.is()) {
        return {};
    }
    changes.clear();
    bool tracked = false;
    std::vector<HeldParagraph> begunByDeletions;
    try {
        const Reference<css::frame::XModel> model(loaded, UNO_QUERY_THROW);
        // Nobody looks at the copy: its edits are not laid out (the file was, on loading).
        model->lockControllers();
        if (target.filter == QLatin1String(kWord97Filter)) {
            KeepListsApartForWord97(model);
        }
        GiveStylesOwnNames(target.styles, model);
        if (target.model.is()) {
            GiveBookmarksOwnNames(target.model, model);
        }
        KeepFieldsAsShown(model);
        EndWithSpareParagraph(model);
        tracked = HasTrackedChanges(model);
        if (tracked) {
            begunByDeletions = ParagraphsBegunByDeletions(model);
        }
        if (own != nullptr) {
            own->styles = PageAndListStyleNames(model, true);
            own->bookmarks = BookmarkNames(model);
        }
    } catch (const css::lang::DisposedException&) {
        throw;
    } catch (const css::uno::Exception&) {
        // Not a text document, or no styles to speak of: inserted as it is.
    }
    QString copy;
    const char* filter = nullptr;
    for (const CopyFormat& format : kCopyFormats) {
        if (StoreCopy(loaded, dir.filePath(QString::fromLatin1(format.file)), format.filter)) {
            copy = dir.filePath(QString::fromLatin1(format.file));
            filter = format.filter;
            break;
        }
    }
    CloseOrDispose(loaded);
    if (!copy.isEmpty() && tracked) {
        // A source is read read-only, and its view then rejects no change: the copy is ours.
        rtl::Reference<InteractionHandler> again(new InteractionHandler);
        Reference<css::lang::XComponent> editable = LoadHidden(workspace, copy, false, again.get());
        if (editable.is()) {
            try {
                const Reference<css::frame::XModel> model(editable, UNO_QUERY_THROW);
                PutLooksBack(model, begunByDeletions);
                changes = MarkTrackedChanges(model);
                RejectDeletions(model, changes, workspace.link.Context());
                if (!StoreCopy(editable, copy, filter)) {
                    copy.clear();
                }
            } catch (const css::lang::DisposedException&) {
                throw;
            } catch (const css::uno::Exception&) {
                // The deleted text is lost, as before; the rest goes in.
                changes.clear();
            }
            CloseOrDispose(editable);
        }
    }
    return copy;
}

namespace {

// The spare paragraph that ends the inserted file (EndWithSpareParagraph) took the rest of
// the paragraph the file went into, and its formatting: a list label there, on an empty
// paragraph, is one that no source had.
void PlainSpareParagraph(OpenDocument& doc, int elementsAfter, const QString& tail) {
    const Positions& p = doc.BodyPositions();
    const auto& els = p.Elements();
    const int rest = int(els.size()) - elementsAfter - 1;
    if (!tail.isEmpty() || rest < 1 || els[rest].isTable || els[rest].textLength() != 0 ||
        els[rest].listId.isEmpty()) {
        return;
    }
    TakeOutOfList(els[rest].Paragraph());
    doc.EditedFrom(rest);
}

// The spare paragraph of a file that ends inside a text section stays in the section: it
// cannot join the paragraph after it. Left there, it is an empty paragraph more, which the
// Word writers put in a section of its own, on a page of its own after a full last page.
void DropSpareLeftInSection(OpenDocument& doc, int elementsAfter, const QString& tail,
                            int countBefore) {
    const Positions& p = doc.BodyPositions();
    const auto& els = p.Elements();
    const int holder = int(els.size()) - elementsAfter - 1;
    if (!tail.isEmpty() || p.End() == countBefore || holder < 1 || els[holder].isTable ||
        els[holder - 1].isTable || els[holder].textLength() != 0 ||
        els[holder - 1].textLength() != 0) {
        return;
    }
    auto sectionOf = [](const BodyElement& el) {
        Reference<css::text::XTextSection> section;
        Reference<css::beans::XPropertySet>(el.Paragraph(), UNO_QUERY_THROW)
            ->getPropertyValue("TextSection") >>= section;
        Reference<css::container::XNamed> named(section, UNO_QUERY);
        return named.is() ? named->getName() : OUString();
    };
    const OUString spareIn = sectionOf(els[holder - 1]);
    if (spareIn.isEmpty() || spareIn == sectionOf(els[holder])) {
        return;
    }
    Dispose(els[holder - 1].Paragraph());
    doc.EditedFrom(holder - 1);
}

// Some filters (Word 97) join the file's last paragraph to the text after the insertion
// point; in Word the file ends with its own paragraph mark.
void SplitInsertedEnd(OpenDocument& doc, int elementsAfter, const QString& tail, int countBefore) {
    const Positions& p = doc.BodyPositions();
    const auto& els = p.Elements();
    const int at = int(els.size()) - elementsAfter - 1;
    if (p.End() == countBefore || at < 0 || els[at].isTable) {
        return;
    }
    const BodyElement& last = els[at];
    const QString text = last.ParagraphText();
    if (text == tail || !text.endsWith(tail)) {
        return;
    }
    Reference<css::text::XTextCursor> cursor = doc.body->createTextCursorByRange(
        p.ParagraphRangeAt(last.textStart() + int(text.size() - tail.size())));
    doc.body->insertControlCharacter(Reference<css::text::XTextRange>(cursor.get()),
                                     css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    doc.EditedFrom(at);
}

// The server inserts a file as paragraphs of their own after the insertion point's
// paragraph; Word inserts it at the point, the file's first paragraph joining the text
// before it. An empty paragraph there (a new section's) gives the file's first paragraph
// its page style and goes.
void JoinInsertedStart(OpenDocument& doc, int index, int offset, bool wasEmpty,
                       const QString& holderDesc, int countBefore) {
    const Positions& p = doc.BodyPositions();
    const auto& els = p.Elements();
    if (p.End() == countBefore || index + 1 >= int(els.size()) || els[index].isTable ||
        els[index + 1].isTable || els[index].textLength() != offset) {
        return;
    }
    if (wasEmpty) {
        Reference<css::beans::XPropertySet> next(els[index + 1].Paragraph(), UNO_QUERY_THROW);
        if (!holderDesc.isEmpty()) {
            next->setPropertyValue("PageDescName", Any(ToOUString(holderDesc)));
        } else if (els[index].breakBefore) {
            next->setPropertyValue("BreakType", Any(css::style::BreakType_PAGE_BEFORE));
        }
        Dispose(els[index].Paragraph());
    } else {
        Reference<css::text::XTextCursor> mark =
            doc.body->createTextCursorByRange(p.ParagraphTextEnd(index));
        mark->goRight(1, true);
        mark->setString(OUString());
    }
    doc.EditedFrom(index);
}

}  // namespace

void InsertFile(OpenDocument& doc, int start, int end, const QString& fileName) {
    bool passwordAsked = false;
    // A copy made ready ahead stands for its source: errors name that, as they would here.
    std::optional<PreparedInsert> prepared = TakePrepared(QFileInfo(fileName).absoluteFilePath());
    const QFileInfo info(prepared ? prepared->source : fileName);
    if (!info.isFile()) {
        throw AutomationError(ErrorKind::FileMissing,
                              QStringLiteral("InsertFile: %1").arg(fileName));
    }
    const QString what = QStringLiteral("InsertFile %1").arg(fileName);
    doc.workspace.link.FileRead(fileName);
    QString failure;
    doc.workspace.link.Guarded(what, doc.workspace.link.LoadDeadline(), [&] {
        if (end > start) {
            doc.DeleteRange(start, end);
        }
        const Positions& p = doc.BodyPositions();
        int at = std::clamp(start, 0, p.End());
        int index = p.ElementAt(at);
        while (index + 1 < int(p.Elements().size()) && p.Elements()[index].isTable) {
            ++index;
            at = p.Elements()[index].textStart();
        }
        Reference<css::text::XTextCursor> cursor =
            doc.body->createTextCursorByRange(p.ParagraphRangeAt(at));
        const BodyElement& holder = p.Elements()[index];
        const int offset = std::clamp(at - holder.textStart(), 0, holder.textLength());
        const bool wasEmpty = holder.textLength() == 0;
        const QString holderDesc = holder.pageDescName;
        const int countBefore = p.End();
        const int elementsAfter = int(p.Elements().size()) - index - 1;
        const QString tail = holder.ParagraphText().mid(offset);
        doc.workspace.viewPos = -1;
        KeptDocumentProperties properties(doc.model);
        auto insert = [&](const QString& file) {
            try {
                Reference<css::document::XDocumentInsertable>(cursor, UNO_QUERY_THROW)
                    ->insertDocumentFromURL(FileUrl(file),
                                            css::uno::Sequence<css::beans::PropertyValue>());
            } catch (const css::io::IOException& e) {
                failure = ToQString(e.Message);
            } catch (const css::lang::IllegalArgumentException& e) {
                failure = ToQString(e.Message);
            }
            // The file goes in at the holder: what lies before it stays.
            doc.EditedFrom(index);
        };
        // Inserting, the server's Word filters drop the file's own sections (their page
        // styles, breaks and headers), and the strict OOXML one inserts nothing at all.
        // The server's own format keeps all of it: the file goes in through such a copy,
        // made here or ahead by another server (PrepareInsert).
        std::optional<QTemporaryDir> dir;
        std::vector<TrackedChange> changes;
        QString copy;
        InsertInto ours{PageAndListStyleNames(doc.model), doc.filter, doc.model};
        if (prepared && prepared->FitsInto(ours.styles, BookmarkNames(doc.model), doc.filter)) {
            copy = prepared->copy;
            changes = prepared->changes;
            passwordAsked = prepared->passwordAsked;
        } else if (
            // In the server's own folder: it may read no other temporary folder.
            dir.emplace(doc.workspace.link.ScratchTemplate(QStringLiteral("tobrane-insert-")));
            dir->isValid()) {
            copy = ConvertForInsert(doc.workspace, ours, info.absoluteFilePath(), *dir,
                                    passwordAsked, changes);
        }
        if (copy.isEmpty()) {
            failure = QStringLiteral("the file could not be read");
            return;
        }
        insert(copy);
        RestoreTrackedChanges(doc.model, changes);
        if (failure.isNull() && doc.BodyPositions().End() == countBefore && info.size() > 0) {
            failure = QStringLiteral("nothing could be inserted from the file");
        }
        properties.Restore();
        if (failure.isNull()) {
            PlainSpareParagraph(doc, elementsAfter, tail);
            DropSpareLeftInSection(doc, elementsAfter, tail, countBefore);
            SplitInsertedEnd(doc, elementsAfter, tail, countBefore);
            JoinInsertedStart(doc, index, offset, wasEmpty, holderDesc, countBefore);
        }
    });
    if (!failure.isNull()) {
        throw AutomationError(passwordAsked ? ErrorKind::PasswordProtected : ErrorKind::Unreadable,
                              what + QStringLiteral(": ") + failure);
    }
}

}  // namespace tobrane::automation::libreoffice
