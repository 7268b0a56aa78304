#pragma once
// One open Writer document and the workspace its documents share: which one the selection belongs
// to, where the selection is, and the application's own clipboard.

#include "LoPositions.h"
#include "LoServerScript.h"
#include "UnoLink.h"
#include "automation/Word.h"

#include <com/sun/star/datatransfer/XTransferable.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tobrane::automation::libreoffice {

struct OpenDocument;

// What a copy of a range must lose again once pasted: a range that begins or ends inside a
// table is copied with the whole table (the view cannot select part of one together with the
// text around it), and the rows outside the range are removed from the pasted copy.
struct TableTrim {
    int dropHead = 0;  // rows removed from the top
    int dropTail = 0;  // rows removed from the bottom
    bool dropAll = false;
};

struct Clipboard {
    css::uno::Reference<css::datatransfer::XTransferable> data;
    std::weak_ptr<OpenDocument> source;
    // One entry for every body-level table inside the copied selection, in order.
    std::vector<TableTrim> tables;
    bool trimsNeeded = false;
    // The copy starts with a table: the paragraph the paste opens in front of it is not
    // part of the range.
    bool startsWithTable = false;
    // The range ends with a page break (in front of the next page's first paragraph): the
    // paragraph after the pasted text gets it, so that the paste ends with "\f" as in Word.
    bool endsWithBreak = false;
    int breakType = 0;  // css::style::BreakType
    QString breakPageDesc;
};

struct Workspace {
    explicit Workspace(UnoLink& s) : link(s), script(s) {}
    UnoLink& link;
    ServerScript script;
    std::vector<std::shared_ptr<OpenDocument>> open;
    std::shared_ptr<OpenDocument> current;  // the selection's document
    int selStart = 0;
    int selEnd = 0;
    Clipboard clipboard;
    // Where the view cursor of the current document stands, as a position, while nothing
    // has moved it or edited the document since.
    int viewPos = -1;
    int viewVersion = -1;

    void DropClipboardOf(const OpenDocument* doc);
};

struct OpenDocument {
    OpenDocument(Workspace& s, css::uno::Reference<css::lang::XComponent> c, QString p, QString f,
                 bool ro);

    Workspace& workspace;
    css::uno::Reference<css::lang::XComponent> component;
    css::uno::Reference<css::frame::XModel> model;
    css::uno::Reference<css::text::XText> body;
    QString path;    // native
    QString filter;  // the filter it stands for (loaded with, or last saved with)
    bool readOnly = false;
    bool closed = false;
    int version = 0;    // increases with every edit
    int structure = 0;  // increases with every edit that renumbers the body's elements

    // Throws CallFailed once the document is closed.
    void RequireOpen(const char* what) const;
    // The body's positions, built on first use after an edit. Inside a guarded call.
    const Positions& BodyPositions();
    bool HasPositions() const { return positions_.has_value(); }
    void Edited();
    // An edit that left the body's first `element` elements as they were (an insertion at
    // the end): the next read starts there.
    void EditedFrom(int element);
    css::uno::Reference<css::frame::XController> Controller() const;

    // Where every page starts, as positions (-1: outside the body), from one walk inside the
    // server; null when the server cannot walk that way. Inside a guarded call.
    const std::vector<int>* PageStarts();

    // Page styles: landscape or not (cached per style until an edit of page styles).
    bool IsLandscape(const QString& pageStyle);
    void PageStylesEdited() {
        landscape_.clear();
        pageStartsVersion_ = -1;
    }

    // Content edits on [start, end), inside a guarded call.
    void DeleteRange(int start, int end);
    void DeleteWholeStory();
    // An edit inside paragraphs whose effect on the positions is known (Positions::Replace).
    void Patched(int first, int last, const QString& text);
    void BreakChanged(int element, bool on) {
        before_.reset();
        if (positions_) {
            positions_->SetBreak(element, on);
        }
        ++version;
        ++structure;
    }
    void LeftList(int element) {
        before_.reset();
        if (positions_) {
            positions_->LeaveList(element);
        }
    }
    // Page style name for a section of this orientation derived from `style`.
    QString StyleWithOrientation(const QString& style, bool landscape);
    void SetStyleOrientation(const QString& style, bool landscape);

private:
    std::optional<Positions> positions_;
    std::optional<Positions> before_;  // the positions before an EditedFrom edit
    int unchanged_ = 0;                // how many of their elements still hold
    std::map<QString, bool> landscape_;
    std::optional<std::vector<int>> pageStarts_;
    int pageStartsVersion_ = -1;  // the version they were walked at
};

std::shared_ptr<Document> MakeDocument(std::shared_ptr<OpenDocument> core);

// Used by the selection: paste the clipboard at [start, end) of doc; returns where it ends.
int PasteInto(OpenDocument& doc, int start, int end);
// Copy [start, end) of doc to the clipboard.
void CopyRange(OpenDocument& doc, int start, int end);
// Inserts a new paragraph at the end of the paragraph holding pos that starts a new page;
// returns the position at the start of its text.
int InsertNextPageBreak(OpenDocument& doc, int pos);
// Range(start, end) of doc.
std::unique_ptr<Range> MakeRange(std::shared_ptr<OpenDocument> doc, int start, int end);

}  // namespace tobrane::automation::libreoffice
