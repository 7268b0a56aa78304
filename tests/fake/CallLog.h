#pragma once
// Every member call of the fake applications of one factory, in order, in a compact form:
//   "Documents.Open(/t/a.docx,ro)"  "Document.SaveAs(/t/~1.docx)"  "Document.SaveAs(/t/b.doc,0)"
//   "Document.Close(false)"  "Selection.WholeStory"  "Selection.Delete(1,1)"  "Range.Copy"
//   "PageSetup.SetOrientation(1)"  "Characters.Item(3)"  "Options.SetCheckSpellingAsYouType(false)"
//   "Application.SetDisplayAlerts(0)"  "Application.Quit"
// plus "CreateApplication" for each Create() of the factory (also one that fails). Getting the
// Documents, Selection, Browser and Options objects of an application is not logged.

#include <QString>
#include <QStringList>

#include <vector>

namespace tobrane::fake {

struct Call {
    QString name;  // "Document.SaveAs"
    QString args;  // "/t/a.docx,12", empty when there are none
    QString path;  // the file the call concerns (the document's, or the one named), may be empty
    int application = 0;  // 1 for the factory's first application, 2 for the second ...

    QString ToString() const { return args.isEmpty() ? name : name + '(' + args + ')'; }
};

class CallLog {
public:
    void Append(Call call) { calls_.push_back(std::move(call)); }
    void Clear() { calls_.clear(); }

    const std::vector<Call>& Calls() const { return calls_; }
    QStringList Entries() const;
    // Only the calls whose name starts with one of the prefixes ("Document.", "Selection.Paste").
    QStringList Only(const QStringList& prefixes) const;
    // Every call but those whose name starts with one of the prefixes.
    QStringList Without(const QStringList& prefixes) const;
    // Only the calls that concern this file.
    QStringList About(const QString& path) const;
    int Count(const QString& name) const;

private:
    std::vector<Call> calls_;
};

}  // namespace tobrane::fake
