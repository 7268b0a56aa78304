#pragma once
// The open documents of one server: the Document objects, the selection of the document opened
// or selected last, browsing, and the application's own clipboard.

#include "UnoLink.h"
#include "automation/Word.h"

#include <com/sun/star/lang/XComponent.hpp>

#include <QString>

#include <memory>

namespace tobrane::automation::libreoffice {

class LoDocuments {
public:
    // inServerReader false: bodies and pages are read call by call, never inside the server.
    LoDocuments(UnoLink& link, bool inServerReader);
    ~LoDocuments();
    LoDocuments(const LoDocuments&) = delete;
    LoDocuments& operator=(const LoDocuments&) = delete;

    // A document just loaded (hidden, change recording already off): becomes the selection's
    // document. filterName is the filter it was loaded with (its own format); recordsChanges,
    // whether it recorded changes before.
    std::shared_ptr<Document> Adopt(const css::uno::Reference<css::lang::XComponent>& model,
                                    const QString& path, const QString& filterName, bool readOnly,
                                    bool recordsChanges = false);

    automation::Selection& Selection();
    automation::Browser& Browser();

    // Closes every document still open, without saving (Quit).
    void CloseAll();
    // The server is gone: every document object is dead from now on; nothing is called.
    void Abandon();
    bool AnyOpen() const;
    // The server was started again: what was known about the old one goes too.
    void Restarted();

    // A copy that stands in for a file the server could not load (InsertFile uses it too).
    void AddRescuedCopy(const QString& path, const QString& copy);
    // The rescued and plain copies are forgotten: the files may change before the next run.
    void ForgetFiles();
    QString RescuedCopy(const QString& path) const;  // empty when there is none

    // Application::PrepareInsert on this server (path: absolute).
    QString PrepareInsert(const QString& path, const InsertTarget& target, int order,
                          const QString& folder);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tobrane::automation::libreoffice
