#include "LoDocuments.h"

#include "automation/AutomationError.h"

#include <com/sun/star/util/XCloseable.hpp>

#include <vector>

// Placeholder until the document members exist: a loaded document can be closed, nothing else.
namespace tobrane::automation::libreoffice {

namespace {

[[noreturn]] void NotYet(const char* what) {
    throw AutomationError(ErrorKind::CallFailed, QStringLiteral("%1: not available").arg(what));
}

class PendingDocument : public Document {
public:
    PendingDocument(LoSession& session, css::uno::Reference<css::lang::XComponent> model,
                    QString path)
        : session_(session), model_(std::move(model)), path_(std::move(path)) {}
    void SaveAs(const QString&, std::optional<int>) override { NotYet("SaveAs"); }
    void Save() override { NotYet("Save"); }
    void Close(std::optional<bool>) override {
        if (!model_.is()) {
            NotYet("Close");
        }
        auto model = model_;
        model_.clear();
        session_.Guarded(QStringLiteral("Close"), [&] {
            css::uno::Reference<css::util::XCloseable>(model, css::uno::UNO_QUERY_THROW)
                ->close(true);
        });
    }
    void Select() override { NotYet("Select"); }
    std::unique_ptr<automation::Range> Range(int, int) override { NotYet("Range"); }
    std::unique_ptr<automation::Range> Content() override { NotYet("Content"); }
    std::unique_ptr<automation::PageSetup> PageSetup() override { NotYet("PageSetup"); }
    std::unique_ptr<automation::Characters> Characters() override { NotYet("Characters"); }
    std::unique_ptr<automation::Lists> Lists() override { NotYet("Lists"); }
    QString FullName() override { return path_; }
    bool Open() const { return model_.is(); }
    void Abandon() { model_.clear(); }

private:
    LoSession& session_;
    css::uno::Reference<css::lang::XComponent> model_;
    QString path_;
};

}  // namespace

struct LoDocuments::Impl {
    explicit Impl(LoSession& s) : session(s) {}
    LoSession& session;
    std::vector<std::shared_ptr<PendingDocument>> documents;
};

LoDocuments::LoDocuments(LoSession& session) : d(std::make_unique<Impl>(session)) {}
LoDocuments::~LoDocuments() = default;

std::shared_ptr<Document> LoDocuments::Adopt(
    const css::uno::Reference<css::lang::XComponent>& model, const QString& path, const QString&,
    bool) {
    auto doc = std::make_shared<PendingDocument>(d->session, model, path);
    d->documents.push_back(doc);
    return doc;
}

automation::Selection& LoDocuments::Selection() {
    NotYet("Selection");
}
automation::Browser& LoDocuments::Browser() {
    NotYet("Browser");
}

void LoDocuments::CloseAll() {
    for (auto& doc : d->documents) {
        if (doc->Open()) {
            try {
                doc->Close(false);
            } catch (const AutomationError&) {
            }
        }
    }
    d->documents.clear();
}

void LoDocuments::Abandon() {
    for (auto& doc : d->documents) {
        doc->Abandon();
    }
    d->documents.clear();
}

}  // namespace tobrane::automation::libreoffice
