#pragma once
// The subset of Word's automation object model that the runs use, with Word's names and
// meanings. A backend (LibreOffice through UNO, the in-memory fake, later COM) implements it.
//
// Conventions shared by every backend:
// - Every member may throw AutomationError (AutomationError.h); nothing returns a null object.
// - Positions are the backend's own integers: consistent within one document (a position read
//   from it can be passed back to Document::Range), ordered (a later position is larger), and
//   meaningless across documents. Content().Start() is the start of the document.
// - Character text: Characters().Item(n)->Text() is one character. A paragraph mark reads as
//   "\r" (13), a manual page break as "\f" (12), a tab as "\t". The last character of every
//   document is its final paragraph mark. Tables: as in Word, the end of a cell and the end of
//   a row are one character each whose text is "\r\a" (13, 7).
// - Objects handed out by a document (Range, PageSetup, Characters, Lists) are valid while the
//   document is open; using them afterwards throws.
// - The selection belongs to the document opened or selected last (Documents::Open,
//   Document::Select). Closing that document leaves no selection; its members then throw.

#include <QString>

#include <memory>
#include <optional>

namespace tobrane::automation {

// WdOrientation
inline constexpr int wdOrientPortrait = 0;
inline constexpr int wdOrientLandscape = 1;
// WdUnits
inline constexpr int wdCharacter = 1;
inline constexpr int wdStory = 6;
// WdCollapseDirection
inline constexpr int wdCollapseStart = 1;
inline constexpr int wdCollapseEnd = 0;
// WdBreakType
inline constexpr int wdSectionBreakNextPage = 2;
inline constexpr int wdPageBreak = 7;
// WdBrowseTarget
inline constexpr int wdBrowsePage = 1;
// WdSaveFormat
inline constexpr int wdFormatDocument = 0;      // binary .doc
inline constexpr int wdFormatXMLDocument = 12;  // .docx
// WdAlertLevel
inline constexpr int wdAlertsNone = 0;
// MsoAutomationSecurity
inline constexpr int msoAutomationSecurityForceDisable = 3;

class PageSetup {
public:
    virtual ~PageSetup() = default;
    // wdOrientPortrait or wdOrientLandscape; for a range that spans sections of both
    // orientations the backend reports what it reports (Word: 9999999).
    virtual int Orientation() = 0;
    // For Document::PageSetup: every section of the document. For Range::PageSetup: the
    // sections holding the range. Changing it swaps the page's width and height.
    virtual void SetOrientation(int orientation) = 0;
    // Paper size and margins in points, of the first section the page setup stands for; the
    // setters change the sections as SetOrientation does. Word's margins run from the paper's
    // edge to the body text: a header or footer lies inside them.
    virtual double PageWidth() = 0;
    virtual double PageHeight() = 0;
    virtual double TopMargin() = 0;
    virtual double BottomMargin() = 0;
    virtual double LeftMargin() = 0;
    virtual double RightMargin() = 0;
    virtual void SetPageWidth(double points) = 0;
    virtual void SetPageHeight(double points) = 0;
    virtual void SetTopMargin(double points) = 0;
    virtual void SetBottomMargin(double points) = 0;
    virtual void SetLeftMargin(double points) = 0;
    virtual void SetRightMargin(double points) = 0;

    // Not Word's: SetOrientation, then the paper and margins in points, in one call; the page
    // setup comes out as those seven calls one after the other leave it.
    struct Page {
        int orientation = wdOrientPortrait;
        double width = 0;
        double height = 0;
        double top = 0;
        double bottom = 0;
        double left = 0;
        double right = 0;
    };
    virtual void SetPage(const Page& page) {
        SetOrientation(page.orientation);
        SetPageWidth(page.width);
        SetPageHeight(page.height);
        SetTopMargin(page.top);
        SetBottomMargin(page.bottom);
        SetLeftMargin(page.left);
        SetRightMargin(page.right);
    }
};

class Range {
public:
    virtual ~Range() = default;
    virtual int Start() = 0;
    virtual int End() = 0;
    virtual QString Text() = 0;
    virtual std::unique_ptr<automation::PageSetup> PageSetup() = 0;
    // To the application's own clipboard (never the user's): Selection::Paste of any document
    // of the same application inserts it, tables, images and section orientation included.
    virtual void Copy() = 0;
    // Deletes the range's content; deleting the final paragraph mark of a document is a no-op.
    virtual void Delete() = 0;
    // InsertFile(FileName, Range := "", ConfirmConversions := False, Link := False,
    // Attachment := False): the whole file at the range (a non-empty range is replaced). The
    // file's sections come with it: its first takes the page setup of the section at the
    // range, the others keep their own.
    virtual void InsertFile(const QString& fileName) = 0;
};

class Characters {
public:
    virtual ~Characters() = default;
    virtual int Count() = 0;
    // 1-based; a one-character range.
    virtual std::unique_ptr<automation::Range> Item(int index) = 0;
};

class List {
public:
    virtual ~List() = default;
    // Automatic numbers and bullets of this list become plain text.
    virtual void ConvertNumbersToText() = 0;
};

class Lists {
public:
    virtual ~Lists() = default;
    virtual int Count() = 0;
    virtual std::unique_ptr<automation::List> Item(int index) = 0;  // 1-based
};

// What a document is like for the files to be inserted into it later, taken on its own server
// so that other servers of the run can make those files ready (Application::PrepareInsert).
// Only the backend that took it reads it.
class InsertTarget {
public:
    virtual ~InsertTarget() = default;
};

// What the page walk of a document found, taken on its own server so that another server of
// the run that opened the same file can take it over (Document::AdoptPageWalk) instead of
// walking again. Only the backend that took it reads it.
class PageWalk {
public:
    virtual ~PageWalk() = default;
};

class Document {
public:
    virtual ~Document() = default;
    // FileFormat wdFormatDocument or wdFormatXMLDocument; omitted keeps the document's own
    // format (the one it was opened in). Afterwards the document stands for the new file.
    virtual void SaveAs(const QString& fileName, std::optional<int> fileFormat = std::nullopt) = 0;
    virtual void Save() = 0;
    // SaveChanges: false discards, true saves; omitted saves nothing (no prompt ever).
    virtual void Close(std::optional<bool> saveChanges = std::nullopt) = 0;
    virtual void Select() = 0;
    virtual std::unique_ptr<automation::Range> Range(int start, int end) = 0;
    virtual std::unique_ptr<automation::Range> Content() = 0;
    virtual std::unique_ptr<automation::PageSetup> PageSetup() = 0;
    virtual std::unique_ptr<automation::Characters> Characters() = 0;
    virtual std::unique_ptr<automation::Lists> Lists() = 0;
    virtual QString FullName() = 0;
    // Null where the backend has nothing to make ready ahead: files then go in as they are.
    virtual std::shared_ptr<const automation::InsertTarget> InsertTarget() { return nullptr; }
    // Not Word's: what the page walk just made of this document (Browser::Next from its start
    // to its end, nothing edited since); null where the backend keeps nothing of a walk.
    virtual std::shared_ptr<const automation::PageWalk> PageWalk() { return nullptr; }
    // Not Word's: takes over `walk`, taken from a document opened from the same bytes and
    // edited alike, so that the next walk of this one finds what that one found without
    // walking. A walk this backend did not take changes nothing.
    virtual void AdoptPageWalk(const automation::PageWalk& walk) { (void)walk; }
};

class Selection {
public:
    virtual ~Selection() = default;
    virtual int Start() = 0;
    // Moving Start past End moves End with it (Word's behaviour); positions past the end of the
    // document are clamped to it.
    virtual void SetStart(int position) = 0;
    virtual int End() = 0;
    virtual void Collapse(int direction = wdCollapseStart) = 0;
    virtual void WholeStory() = 0;
    virtual void Delete(int unit = wdCharacter, int count = 1) = 0;
    // Inserts the application clipboard at the selection; the selection ends after it.
    virtual void Paste() = 0;
    virtual void EndKey(int unit = wdStory) = 0;
    // wdSectionBreakNextPage: a new section starting on a new page; the insertion point ends
    // up after the break, in the new section.
    virtual void InsertBreak(int type = wdSectionBreakNextPage) = 0;
};

class Browser {
public:
    virtual ~Browser() = default;
    virtual void SetTarget(int target) = 0;  // wdBrowsePage
    // Moves the selection (collapsed) to the start of the next page; on the last page it stays
    // where it is.
    virtual void Next() = 0;
};

class Options {
public:
    virtual ~Options() = default;
    virtual void SetCheckGrammarAsYouType(bool on) = 0;
    virtual void SetCheckGrammarWithSpelling(bool on) = 0;
    virtual void SetSaveNormalPrompt(bool on) = 0;
    virtual void SetSuggestSpellingCorrections(bool on) = 0;
    virtual void SetCheckSpellingAsYouType(bool on) = 0;
};

class Documents {
public:
    virtual ~Documents() = default;
    // The opened document becomes the selection's document. ReadOnly (Word's third argument of
    // Open) is passed for sources that the run only reads: nothing is ever written beside them.
    virtual std::shared_ptr<automation::Document> Open(const QString& fileName,
                                                       bool readOnly = false) = 0;
};

class Application {
public:
    virtual ~Application() = default;
    virtual automation::Documents& Documents() = 0;
    virtual automation::Selection& Selection() = 0;
    virtual automation::Browser& Browser() = 0;
    virtual automation::Options& Options() = 0;
    virtual void SetDisplayAlerts(int level) = 0;
    virtual void SetScreenUpdating(bool on) = 0;
    virtual void SetAutomationSecurity(int level) = 0;
    virtual QString Path() = 0;
    virtual QString StartupPath() = 0;
    // Not Word's: does here, ahead, the work that Range::InsertFile of another server of the
    // same process would do on `fileName` before it goes into the document `target` was taken
    // from, as the file at `order` in the run's list, in `folder` (one that every server of the
    // run may read and write). Returns the file to hand to that
    // InsertFile instead, held until it is inserted or the last reference to `target` goes
    // (whatever becomes of this application meanwhile), or an empty string when there is
    // nothing to do ahead; that InsertFile then does it all itself, as if nothing had been
    // made ready.
    virtual QString PrepareInsert(const QString& fileName, const automation::InsertTarget& target,
                                  int order, const QString& folder) {
        (void)fileName;
        (void)target;
        (void)order;
        (void)folder;
        return {};
    }
    // Not Word's: gets a server that served a run ready for another, as a new one would be:
    // every document still open is closed without saving and what the server remembers of the
    // run's files is forgotten. False when it cannot be (it died, it hung and was stopped, or
    // the backend never serves a second run): it is then to be quit. Never throws.
    virtual bool Reset() { return false; }
    // Ends the server. Documents still open are closed without saving. Safe to call on a server
    // that has died; never throws.
    virtual void Quit() = 0;
};

}  // namespace tobrane::automation
