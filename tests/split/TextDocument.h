/*
 * Keeps a part's text as a list of strings and lets code under test count, read and delete its
 * items through the Word automation interfaces. The Characters and Range objects it hands out
 * refer back to that one list, so a deletion shows in the next count, and the document must
 * outlive them. Each read is recorded in the document for tests to check. Most other calls throw,
 * so code that strays beyond character access fails its test.
 */
#pragma once
// A document double that holds only text, one character per item, for the code that reads
// or trims a part's characters.

#include "automation/AutomationError.h"
#include "automation/Word.h"

#include <QString>
#include <QStringList>

namespace tobrane::split::test {

class TextDocument : public automation::Document {
public:
    // Each element is one character as the server reports it ("\r", "\f", "\r\a" ...).
    explicit TextDocument(QStringList chars) : chars_(std::move(chars)) {}
    // Splits by UTF-16 unit, so an emoji becomes two items and "\r\a" would too. A table cell end
    // needs the constructor instead.
    static TextDocument FromText(const QString& text) {
        QStringList chars;
        for (const QChar c : text) {
            chars << QString(c);
        }
        return TextDocument(chars);
    }

    QStringList chars_;
    int countReads = 0;
    int itemReads = 0;
    // One-based indexes in the order Text() was called; fetching an Item without reading it leaves
    // no entry.
    QList<int> itemsRead;

    class Chars : public automation::Characters {
    public:
        explicit Chars(TextDocument& doc) : doc_(doc) {}
        int Count() override {
            ++doc_.countReads;
            return static_cast<int>(doc_.chars_.size());
        }
        std::unique_ptr<automation::Range> Item(int index) override;

    private:
        TextDocument& doc_;
    };

    class Char : public automation::Range {
    public:
        // The index is one-based, the offsets are not: item 3 spans 2 to 3.
        Char(TextDocument& doc, int index) : doc_(doc), index_(index) {}
        int Start() override { return index_ - 1; }
        int End() override { return index_; }
        QString Text() override {
            ++doc_.itemReads;
            doc_.itemsRead << index_;
            return doc_.chars_.at(index_ - 1);
        }
        std::unique_ptr<automation::PageSetup> PageSetup() override { throw Unused(); }
        void Copy() override { throw Unused(); }
        // Later items move down by one, while a Char already handed out keeps its index and then
        // stands for the following character.
        void Delete() override {
            // The final paragraph mark cannot be deleted.
            if (index_ < doc_.chars_.size()) {
                doc_.chars_.removeAt(index_ - 1);
            }
        }
        void InsertFile(const QString&) override { throw Unused(); }

    private:
        TextDocument& doc_;
        int index_;
    };

    static automation::AutomationError Unused() {
        return automation::AutomationError(automation::ErrorKind::CallFailed, "not used here");
    }

    void SaveAs(const QString&, std::optional<int>) override { throw Unused(); }
    void Save() override { throw Unused(); }
    void Close(std::optional<bool>) override { throw Unused(); }
    void Select() override { throw Unused(); }
    std::unique_ptr<automation::Range> Range(int, int) override { throw Unused(); }
    std::unique_ptr<automation::Range> Content() override { throw Unused(); }
    std::unique_ptr<automation::PageSetup> PageSetup() override { throw Unused(); }
    std::unique_ptr<automation::Characters> Characters() override {
        return std::make_unique<Chars>(*this);
    }
    std::unique_ptr<automation::Lists> Lists() override { throw Unused(); }
    QString FullName() override { return {}; }
};

// Index 0 and Count() + 1 both throw, so a loop that runs one too far is caught.
inline std::unique_ptr<automation::Range> TextDocument::Chars::Item(int index) {
    if (index < 1 || index > doc_.chars_.size()) {
        throw automation::AutomationError(automation::ErrorKind::CallFailed, "index");
    }
    return std::make_unique<Char>(doc_, index);
}

}  // namespace tobrane::split::test
