#pragma once
// Inserting a file brings the file's document properties (author, title, dates...) into the
// document; Word keeps the document's own. This keeps them across an insertion.

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/frame/XModel.hpp>

#include <vector>

namespace tobrane::automation::libreoffice {

class KeptDocumentProperties {
public:
    // Reads them now. Inside a guarded call.
    explicit KeptDocumentProperties(const css::uno::Reference<css::frame::XModel>& model);
    // Puts them back as they were read.
    void Restore();

private:
    css::uno::Reference<css::document::XDocumentProperties> props_;
    rtl::OUString author_, title_, subject_, description_, modifiedBy_, printedBy_, templateName_;
    css::uno::Sequence<rtl::OUString> keywords_;
    css::util::DateTime created_, modified_, printed_;
    css::lang::Locale language_;
    std::vector<css::beans::NamedValue> userDefined_;
};

}  // namespace tobrane::automation::libreoffice
