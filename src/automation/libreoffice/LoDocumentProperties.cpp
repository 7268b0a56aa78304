/*
 * Takes a copy of a document's properties when constructed and writes it back in Restore, to the
 * same live properties object. An insertion is meant to happen between the two. The fixed fields
 * are simply set again, while the user-defined ones have to be compared, since names may have come
 * or gone. A field added to the constructor needs its counterpart in Restore.
 */
#include "LoDocumentProperties.h"

#include "UnoHelpers.h"

#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/XPropertyContainer.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>

#include <set>

namespace tobrane::automation::libreoffice {

KeptDocumentProperties::KeptDocumentProperties(const Reference<css::frame::XModel>& model) {
    Reference<css::document::XDocumentPropertiesSupplier> supplier(model, UNO_QUERY);
    // Without a properties object props_ stays null, and Restore then does nothing.
    if (!supplier.is()) {
        return;
    }
    props_ = supplier->getDocumentProperties();
    if (!props_.is()) {
        return;
    }
    author_ = props_->getAuthor();
    title_ = props_->getTitle();
    subject_ = props_->getSubject();
    description_ = props_->getDescription();
    keywords_ = props_->getKeywords();
    modifiedBy_ = props_->getModifiedBy();
    printedBy_ = props_->getPrintedBy();
    templateName_ = props_->getTemplateName();
    created_ = props_->getCreationDate();
    modified_ = props_->getModificationDate();
    printed_ = props_->getPrintDate();
    language_ = props_->getLanguage();
    Reference<css::beans::XPropertySet> user(props_->getUserDefinedProperties(), UNO_QUERY);
    if (user.is()) {
        for (const auto& p : user->getPropertySetInfo()->getProperties()) {
            userDefined_.push_back({p.Name, user->getPropertyValue(p.Name)});
        }
    }
}

void KeptDocumentProperties::Restore() {
    if (!props_.is()) {
        return;
    }
    props_->setAuthor(author_);
    props_->setTitle(title_);
    props_->setSubject(subject_);
    props_->setDescription(description_);
    props_->setKeywords(keywords_);
    props_->setModifiedBy(modifiedBy_);
    props_->setPrintedBy(printedBy_);
    props_->setTemplateName(templateName_);
    props_->setCreationDate(created_);
    props_->setModificationDate(modified_);
    props_->setPrintDate(printed_);
    props_->setLanguage(language_);
    Reference<css::beans::XPropertySet> user(props_->getUserDefinedProperties(), UNO_QUERY);
    Reference<css::beans::XPropertyContainer> container(user, UNO_QUERY);
    // The fixed fields are back by now; only the user-defined ones stay as they are when the set
    // cannot be changed.
    if (!user.is() || !container.is()) {
        return;
    }
    std::set<rtl::OUString> kept;
    for (const auto& p : userDefined_) {
        kept.insert(p.Name);
    }
    // Names that were not there at the start go first. If Client and Ref were kept and the
    // document now has Client and Dept, this removes Dept, and the loop below resets Client and
    // adds Ref again. The loop runs over a sequence fetched beforehand, so removing entries does
    // not disturb it.
    for (const auto& p : user->getPropertySetInfo()->getProperties()) {
        if (kept.count(p.Name) == 0) {
            container->removeProperty(p.Name);
        }
    }
    for (const auto& p : userDefined_) {
        if (user->getPropertySetInfo()->hasPropertyByName(p.Name)) {
            user->setPropertyValue(p.Name, p.Value);
        } else {
            // Added as removable, so that a later Restore can take it out again.
            container->addProperty(p.Name, css::beans::PropertyAttribute::REMOVABLE, p.Value);
        }
    }
}

}  // namespace tobrane::automation::libreoffice
