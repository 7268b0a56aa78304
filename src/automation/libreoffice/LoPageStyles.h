#pragma once
// Page styles: a document's style family, the orientation of a style (OpenDocument::IsLandscape,
// StyleWithOrientation, SetStyleOrientation), and names of their own for a file's styles.

#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/frame/XModel.hpp>

namespace tobrane::automation::libreoffice {

css::uno::Reference<css::container::XNameContainer> PageStyles(
    const css::uno::Reference<css::frame::XModel>& model);

// A page style of the file with the name of one of the document's would take the document's
// on insertion (every .docx names its sections' styles alike). The file's own styles get
// names of their own; built-in ones cannot be renamed and stay.
void GiveStylesOwnNames(const css::uno::Reference<css::frame::XModel>& document,
                        const css::uno::Reference<css::frame::XModel>& file);

}  // namespace tobrane::automation::libreoffice
