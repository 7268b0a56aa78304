#pragma once
// Objects embedded in a document (charts) across a copy. The server's copy of a range leaves a
// chart that it read from a Word file out of what it copies: the paste gets an empty object of
// the same size and place, drawn as a placeholder, and the chart's labels are gone from the page.
// Such an object takes its content from the source's object of the same name again.

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QSet>
#include <QString>

namespace tobrane::automation::libreoffice {

QSet<QString> EmbeddedObjectNames(const css::uno::Reference<css::frame::XModel>& document);

// Every object of `document` not named in `before` that came without its content is made
// again from the object of its name in `source`, where that one has content; returns whether
// any was (the body's positions hold: one object stands for another).
bool RestoreEmbeddedObjects(const css::uno::Reference<css::frame::XModel>& document,
                            const QSet<QString>& before,
                            const css::uno::Reference<css::frame::XModel>& source,
                            const css::uno::Reference<css::uno::XComponentContext>& context);

}  // namespace tobrane::automation::libreoffice
