/*
 * Replaces embedded objects that arrived without content by new ones filled from the source
 * document. A caller takes EmbeddedObjectNames before a paste and hands the set to
 * RestoreEmbeddedObjects afterwards, which uses it to tell new objects from old. Content travels
 * through a temporary storage, and position and size come from the pasted placeholder.
 */
#include "LoEmbeddedObjects.h"

#include "UnoHelpers.h"

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XStorageBasedDocument.hpp>
#include <com/sun/star/embed/StorageFactory.hpp>
#include <com/sun/star/embed/XStorage.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XSingleServiceFactory.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextEmbeddedObjectsSupplier.hpp>

#include <vector>

namespace tobrane::automation::libreoffice {

namespace {

// Null when the model has no embedded objects interface; both callers test for it.
Reference<css::container::XNameAccess> ObjectsOf(const Reference<css::frame::XModel>& model) {
    Reference<css::text::XTextEmbeddedObjectsSupplier> supplier(model, UNO_QUERY);
    return supplier.is() ? supplier->getEmbeddedObjects() : nullptr;
}

// The object's content as a document that can be stored, or null (none, or one the server
// cannot run).
Reference<css::document::XStorageBasedDocument> ContentOf(
    const Reference<css::beans::XPropertySet>& object) {
    // Stays null when the property holds nothing of this type, as a failed extraction leaves the
    // variable alone.
    Reference<css::document::XStorageBasedDocument> content;
    object->getPropertyValue("Component") >>= content;
    return content;
}

// Where and how the object sits: the new one takes the placeholder's.
constexpr const char* kPlacement[] = {"Size",
                                      "HoriOrient",
                                      "HoriOrientPosition",
                                      "HoriOrientRelation",
                                      "VertOrient",
                                      "VertOrientPosition",
                                      "VertOrientRelation",
                                      "TextWrap",
                                      "SurroundAnchorOnly",
                                      "Opaque",
                                      "LeftMargin",
                                      "RightMargin",
                                      "TopMargin",
                                      "BottomMargin",
                                      "Description",
                                      "Title"};

}  // namespace

QSet<QString> EmbeddedObjectNames(const Reference<css::frame::XModel>& document) {
    QSet<QString> names;
    if (const auto objects = ObjectsOf(document); objects.is()) {
        for (const OUString& name : objects->getElementNames()) {
            names.insert(ToQString(name));
        }
    }
    return names;
}

// Returns true if at least one object was replaced. Objects that fail a check are skipped and keep
// their placeholder.
bool RestoreEmbeddedObjects(const Reference<css::frame::XModel>& document,
                            const QSet<QString>& before,
                            const Reference<css::frame::XModel>& source,
                            const Reference<css::uno::XComponentContext>& context) {
    const auto objects = ObjectsOf(document);
    const auto originals = ObjectsOf(source);
    if (!objects.is() || !originals.is()) {
        return false;
    }
    bool restored = false;
    // The names are fetched once, so the objects inserted and disposed of in the loop do not
    // disturb it.
    for (const OUString& name : objects->getElementNames()) {
        // If the document had Object1 before and now has Object1 and Object2, only Object2 is
        // looked at, and only if the source has an object of that name.
        if (before.contains(ToQString(name)) || !originals->hasByName(name)) {
            continue;
        }
        Reference<css::beans::XPropertySet> pasted(objects->getByName(name), UNO_QUERY);
        Reference<css::beans::XPropertySet> original(originals->getByName(name), UNO_QUERY);
        // A pasted object that has content came across whole and needs nothing.
        if (!pasted.is() || !original.is() || ContentOf(pasted).is()) {
            continue;
        }
        const auto content = ContentOf(original);
        // The same object: a paste that had to rename one would have matched another.
        css::awt::Size pastedSize;
        css::awt::Size originalSize;
        pasted->getPropertyValue("Size") >>= pastedSize;
        original->getPropertyValue("Size") >>= originalSize;
        // The name alone does not prove a match, so the sizes must agree too: 5000 by 3000 against
        // 5000 by 3200 is taken for a different object. An original without content has nothing to
        // give.
        if (!content.is() || pastedSize.Width != originalSize.Width ||
            pastedSize.Height != originalSize.Height) {
            continue;
        }
        // A temporary storage: the factory's only way to one is marked deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Reference<css::embed::XStorage> storage(
            css::embed::StorageFactory::create(context)->createInstance(), UNO_QUERY_THROW);
#pragma GCC diagnostic pop
        // Writes a copy of the content, so the source's object is not moved or changed.
        content->storeToStorage(storage, {});

        Reference<css::lang::XMultiServiceFactory> factory(document, UNO_QUERY_THROW);
        Reference<css::text::XTextContent> made(
            factory->createInstance("com.sun.star.text.TextEmbeddedObject"), UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> props(made, UNO_QUERY_THROW);
        // The class decides what kind of object is created, so it has to be set before the
        // insertion, as does the anchor type.
        props->setPropertyValue("CLSID", original->getPropertyValue("CLSID"));
        props->setPropertyValue("AnchorType", pasted->getPropertyValue("AnchorType"));
        const Reference<css::text::XTextContent> placeholder(pasted, UNO_QUERY_THROW);
        const auto anchor = placeholder->getAnchor();
        // Goes in at the start of the placeholder's anchor; false means that no text is replaced.
        // Both objects exist side by side until the new one is loaded.
        anchor->getText()->insertTextContent(anchor->getStart(), made, false);
        for (const char* property : kPlacement) {
            // Tried one property at a time, so that one the object lacks does not keep the rest
            // from being copied.
            try {
                const OUString n = OUString::createFromAscii(property);
                props->setPropertyValue(n, pasted->getPropertyValue(n));
            } catch (const css::uno::Exception&) {
                // A property this kind of object does not have.
            }
        }
        const auto fresh = ContentOf(props);
        // The server made no content for this class: the new object is taken out again and the
        // placeholder remains.
        if (!fresh.is()) {
            Dispose(made);
            CloseQuietly(storage);
            continue;
        }
        fresh->loadFromStorage(storage, {});
        CloseQuietly(storage);  // its temporary file goes
        // The placeholder goes only after the content has loaded. The name follows last, because
        // the placeholder holds it until then and names of objects in a document must differ.
        Dispose(placeholder);
        Reference<css::container::XNamed>(made, UNO_QUERY_THROW)->setName(name);
        restored = true;
    }
    return restored;
}

}  // namespace tobrane::automation::libreoffice
