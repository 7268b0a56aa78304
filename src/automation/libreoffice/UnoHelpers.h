#pragma once
// The UNO idioms every part of the backend uses, each written once: strings, file URLs,
// property values, the arguments of a hidden load, the filters we store with, and closing a
// component whatever it supports.

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <QString>

#include <initializer_list>

namespace tobrane::automation::libreoffice {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using ::rtl::OUString;

QString ToQString(const OUString& s);
OUString ToOUString(const QString& s);

// The file: URL of a local path (made absolute), every reserved character encoded.
OUString FileUrl(const QString& path);

css::beans::PropertyValue Prop(const char* name, const css::uno::Any& value);
css::uno::Sequence<css::beans::PropertyValue> Props(
    std::initializer_list<css::beans::PropertyValue> list);

// The arguments of a load nobody sees: hidden, no macro run, no link updated, every question
// the file raises put to `handler`.
css::uno::Sequence<css::beans::PropertyValue> HiddenLoadArgs(
    bool readOnly, const css::uno::Reference<css::task::XInteractionHandler>& handler);

// Filters we store with.
inline constexpr char kWord97Filter[] = "MS Word 97";
inline constexpr char kWord2007Filter[] = "MS Word 2007 XML";
inline constexpr char kWriterFilter[] = "writer8";  // the server's own format

// Removes a text content (a table, a paragraph) from its document.
void Dispose(const css::uno::Reference<css::uno::XInterface>& content);
// Closes a component that can be closed, else disposes of it; nothing for a null one. UNO
// exceptions reach the caller.
void CloseOrDispose(const css::uno::Reference<css::uno::XInterface>& component);
// CloseOrDispose, swallowing what the server raises: for a document nobody will use again.
void CloseQuietly(const css::uno::Reference<css::uno::XInterface>& component);

}  // namespace tobrane::automation::libreoffice
