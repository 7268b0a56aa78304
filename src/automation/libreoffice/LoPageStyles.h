#pragma once
// Page styles: a document's style family, the orientation of a style (OpenDocument::IsLandscape,
// StyleWithOrientation, SetStyleOrientation), copies of a style that differ in paper size or
// margins, and Word's margins (which hold the header and footer) read from and put into a style.

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/frame/XModel.hpp>

#include <QString>

namespace tobrane::automation::libreoffice {

css::uno::Reference<css::container::XNameContainer> PageStyles(
    const css::uno::Reference<css::frame::XModel>& model);

// Paper and margins in the server's unit (1/100 mm); the margins are Word's: from the edge of
// the paper to the body text.
struct PageGeometry {
    sal_Int32 width = 0;
    sal_Int32 height = 0;
    sal_Int32 top = 0;
    sal_Int32 bottom = 0;
    sal_Int32 left = 0;
    sal_Int32 right = 0;
    bool operator==(const PageGeometry&) const = default;
};

enum class PageValue { Width, Height, Top, Bottom, Left, Right };

sal_Int32 ToServerUnits(double points);
double ToPoints(sal_Int32 serverUnits);
sal_Int32& ValueOf(PageGeometry& geometry, PageValue value);

PageGeometry GeometryOf(const css::uno::Reference<css::beans::XPropertySet>& style);
// Changes the style in place; a page wider than high is landscape.
void SetGeometry(const css::uno::Reference<css::beans::XPropertySet>& style,
                 const PageGeometry& geometry);

// A new page style `name` with everything of `from` but its follow style, headers and footers
// included.
css::uno::Reference<css::beans::XPropertySet> CopyPageStyle(
    const css::uno::Reference<css::frame::XModel>& model, const QString& from, const QString& name);
// The same with `from` a style of another document; its headers and footers give only their text.
css::uno::Reference<css::beans::XPropertySet> CopyPageStyle(
    const css::uno::Reference<css::frame::XModel>& model,
    const css::uno::Reference<css::frame::XModel>& fromModel, const QString& from,
    const QString& name);

// The name of a page style that is `style` with `geometry` (the style itself when it has it),
// made on first use; pages after a first page of it get such a copy of their style as well.
QString StyleWithGeometry(const css::uno::Reference<css::frame::XModel>& model,
                          const QString& style, const PageGeometry& geometry);

}  // namespace tobrane::automation::libreoffice
