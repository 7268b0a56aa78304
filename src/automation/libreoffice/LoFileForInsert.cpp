#include "LoFileForInsert.h"

#include "LoLists.h"
#include "UnoHelpers.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <com/sun/star/text/ControlCharacter.hpp>

namespace tobrane::automation::libreoffice {

namespace {

Reference<css::container::XNameAccess> Family(const Reference<css::frame::XModel>& model,
                                              const char* family) {
    Reference<css::style::XStyleFamiliesSupplier> families(model, UNO_QUERY_THROW);
    return Reference<css::container::XNameAccess>(
        families->getStyleFamilies()->getByName(OUString::createFromAscii(family)),
        UNO_QUERY_THROW);
}

}  // namespace

void GiveStylesOwnNames(const Reference<css::frame::XModel>& document,
                        const Reference<css::frame::XModel>& file) {
    for (const char* family : {"PageStyles", "NumberingStyles"}) {
        const auto ours = Family(document, family);
        const auto theirs = Family(file, family);
        for (const OUString& name : theirs->getElementNames()) {
            Reference<css::style::XStyle> style(theirs->getByName(name), UNO_QUERY);
            if (!style.is() || !style->isUserDefined() || !ours->hasByName(name)) {
                continue;
            }
            OUString free;
            for (int k = 2;; ++k) {
                free = name + " (" + OUString::number(k) + ")";
                if (!ours->hasByName(free) && !theirs->hasByName(free)) {
                    break;
                }
            }
            // Renaming carries the paragraphs and styles that name it along.
            try {
                style->setName(free);
            } catch (const css::uno::RuntimeException&) {
                // A style the server will not rename is inserted as it is.
            }
        }
    }
}

void KeepFieldsAsShown(const Reference<css::frame::XModel>& file) {
    Reference<css::text::XTextFieldsSupplier> supplier(file, UNO_QUERY);
    if (!supplier.is()) {
        return;
    }
    std::vector<Reference<css::text::XTextField>> own;
    auto fields = supplier->getTextFields()->createEnumeration();
    while (fields->hasMoreElements()) {
        Reference<css::text::XTextField> field(fields->nextElement(), UNO_QUERY);
        Reference<css::lang::XServiceInfo> info(field, UNO_QUERY);
        if (!field.is() || !info.is()) {
            continue;
        }
        for (const OUString& service : info->getSupportedServiceNames()) {
            if (service.startsWithIgnoreAsciiCase("com.sun.star.text.textfield.docinfo.") ||
                service.equalsIgnoreAsciiCase("com.sun.star.text.textfield.Author") ||
                service.equalsIgnoreAsciiCase("com.sun.star.text.textfield.FileName")) {
                own.push_back(field);
                break;
            }
        }
    }
    // Written as text: a field, even a fixed one, is worked out again from the document's
    // properties when the saved file is read.
    for (const auto& field : own) {
        try {
            const OUString shown = field->getPresentation(false);
            const auto anchor = field->getAnchor();
            anchor->getText()->insertString(anchor, shown, true);
        } catch (const css::uno::RuntimeException&) {
            // Left as a field: it shows the document's value.
        }
    }
}

void EndWithSpareParagraph(const Reference<css::frame::XModel>& file) {
    Reference<css::text::XText> text =
        Reference<css::text::XTextDocument>(file, UNO_QUERY_THROW)->getText();
    Reference<css::text::XTextCursor> end = text->createTextCursor();
    end->gotoEnd(false);
    text->insertControlCharacter(Reference<css::text::XTextRange>(end, UNO_QUERY_THROW),
                                 css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    TakeOutOfList(end);
}

}  // namespace tobrane::automation::libreoffice
