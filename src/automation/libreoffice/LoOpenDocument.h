#pragma once
// One open Writer document as the backend holds it: its UNO objects, what it stands for on
// disk, and the body's positions, kept until an edit changes them.

#include "LoBodyScan.h"
#include "LoCopyPaste.h"
#include "LoPositions.h"
#include "LoRowCuts.h"
#include "LoServerScript.h"
#include "UnoLink.h"
#include "automation/Word.h"

#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tobrane::automation::libreoffice {

// What every open document of one server shares: the link, our Basic module there, which
// document the selection belongs to, where the selection is, and the application's own
// clipboard.
struct Workspace {
    // inServerReader false: every read goes call by call over the bridge.
    Workspace(UnoLink& s, bool inServerReader) : link(s), script(s, inServerReader) {}
    UnoLink& link;
    ServerScript script;
    std::vector<std::shared_ptr<OpenDocument>> open;
    std::shared_ptr<OpenDocument> current;  // the selection's document
    int selStart = 0;
    int selEnd = 0;
    Clipboard clipboard;
    // Files the server could not load -> the converter's copies that stand in for them.
    std::map<QString, QString> rescuedCopies;
    // Files saved as they were loaded, nothing edited (a format conversion) -> what they were
    // loaded from, while they stay as saved. Inserting goes back to that file: the server's
    // Word 2007 writer loses some of what its readers took in (cells of tables whose rows
    // have unlike cell boundaries), and the copy would pass that loss on.
    struct PlainCopy {
        QString source;
        qint64 size = 0;
        QDateTime modified;
    };
    std::map<QString, PlainCopy> plainCopies;
    // Where the view cursor of the current document stands, as a position, while nothing
    // has moved it or edited the document since.
    int viewPos = -1;
    int viewVersion = -1;

    void DropClipboardOf(const OpenDocument* doc);
};

// A page walk done inside the server (OpenDocument::PageStarts), as another server may take it
// over: positions and row cuts only, nothing of the server's own objects.
struct LoPageWalk : automation::PageWalk {
    std::vector<int> starts;
    std::map<int, RowCut> rowCuts;
    // The body it was walked on, as the positions counted it.
    int elements = 0;
    int end = 0;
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
    // It was loaded recording changes: the backend edits it with recording off, and every file
    // stored from it records changes again.
    bool recordsChanges = false;
    bool closed = false;
    int version = 0;    // increases with every edit
    int structure = 0;  // increases with every edit that renumbers the body's elements
    // Empty paragraphs that a copy put in front of a table opening the body, so that its
    // selection could start there. They stay while the document is open: removing one after a
    // copy makes the server crash at its next edit (sfx2::SvLinkSource::HasDataLinks, seen
    // with every document that opens with a table). The positions leave them out.
    int leads = 0;
    bool listStylesRenamed = false;  // see GiveListStylesOwnNames (LoCopyPaste.cpp)
    bool referencesFrozen = false;   // see FreezeReferences (LoCopyPaste.cpp)
    bool changesKept = false;        // see KeepTrackedChanges (LoCopyPaste.cpp)
    std::vector<TrackedChange> trackedChanges;
    // See SectionsInColumns (LoSectionCuts.h): read at the first copy.
    std::optional<std::vector<css::uno::Reference<css::text::XTextSection>>> columnSections;

    // Throws CallFailed once the document is closed.
    void RequireOpen(const char* what) const;
    // The body's positions, built on first use after an edit (read inside the server, or call
    // by call where it cannot). Inside a guarded call.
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
    // Where the page walk ends: the body's end, and past it a position for every page that
    // holds endnotes alone (LoEndnotePages.h). Walks the pages of a source with endnotes.
    int WalkEnd();
    // Those pages as the last walk found them, and for every endnote where the page it begins
    // on starts. In a document opened read-only the only edits are a copy's own, undone at
    // once; in others none is left after an edit.
    int WalkedNotePages() const { return Walked() ? notePages_ : 0; }
    const std::vector<int>& EndnotesPrintedAt() const {
        static const std::vector<int> none;
        return Walked() ? notePrintedAt_ : none;
    }
    // pos is where a page starts, as the last walk of the document as it is now found it (in
    // the server or call by call); nothing is walked for the answer.
    bool IsWalkedPageStart(int pos) const;
    // The call-by-call walk found a page start at pos.
    void NoteWalkedPageStart(int pos);
    // The table row that the page boundary at pos (one of PageStarts) crosses, with each cell's
    // share before it; null where the boundary lies between rows or outside tables.
    const RowCut* RowCutAt(int pos);
    // The walk PageStarts made of the document as it is now; null when there is none.
    std::shared_ptr<const LoPageWalk> TakePageWalk() const;
    // Takes over a walk of a document loaded from the same bytes and edited alike, after the
    // edits its own walk would make first; a walk of another body is left out. Inside a guarded
    // call.
    void AdoptPageWalk(const LoPageWalk& walk);
    // The page walk that goes call by call: the view shows the start of a page at pos, the
    // start of a table row; where the row began on an earlier page, the position of the cut
    // after `previous` (kept for RowCutAt), else pos. Leaves the view where the page starts.
    int CutRowAt(int pos, int previous,
                 const css::uno::Reference<css::text::XTextViewCursor>& view);
    // List labels turned into text (LoLists.cpp) are laid out otherwise than the list laid
    // them out (a tab and indents of their own), and a page can then begin a line earlier or
    // later than in print. In a document opened read-only the pages are walked before its
    // first labels become text, and that walk stands for the later ones while nothing but
    // labels changed: each label inserted moves the starts inside its paragraph along.
    void WalkBeforeLabels();
    void LabelInserted(int element, int length);
    void LabelInCell(const QString& table);
    void LabelsDone() { printedVersion_ = version; }
    // Right after a hidden load the layout is not always the one the server prints (a real
    // document had 39 pages in the view, 37 in its PDF); exporting one page to PDF settles it.
    // Once per document, before its pages are first walked. Inside a guarded call.
    void SettleLayout();

    // Page styles (LoPageStyles.cpp): landscape or not (cached per style until an edit of page
    // styles).
    bool IsLandscape(const QString& pageStyle);
    void PageStylesEdited() {
        landscape_.clear();
        pageStartsVersion_ = -1;
    }

    // Content edits on [start, end), inside a guarded call (LoTextEdits.cpp).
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
    // Scanned elements from body element `first` on get their objects anchored as characters.
    void WithInlineObjects(std::vector<ScannedElement>& scanned, int first);
    // known: the cuts found for some of the starts (by index) on the layout they were walked on.
    void FindRowCuts(const std::vector<PageStart>& starts,
                     const std::map<size_t, std::optional<RowCut>>* known = nullptr);
    void FindNotePages(const std::vector<PageStart>& starts);

    std::optional<Positions> positions_;
    std::optional<Positions> before_;  // the positions before an EditedFrom edit
    int unchanged_ = 0;                // how many of their elements still hold
    std::map<QString, bool> landscape_;
    std::optional<std::vector<int>> pageStarts_;
    std::optional<std::vector<PageStart>> printedStarts_;  // see WalkBeforeLabels
    int printedVersion_ = -1;
    std::map<size_t, std::optional<RowCut>> printedCuts_;
    std::map<int, RowCut> rowCuts_;  // by position, from the last page walk
    bool settled_ = false;
    int pageStartsVersion_ = -1;      // the version they were walked at
    int notePages_ = 0;               // pages of endnotes alone, at the end of the walk
    std::vector<int> notePrintedAt_;  // for every endnote, where its page starts
    bool Walked() const { return readOnly || pageStartsVersion_ == version; }
    std::vector<int> walkedStarts_;  // from the call-by-call walk, at walkedVersion_
    int walkedVersion_ = -1;
};

}  // namespace tobrane::automation::libreoffice
