#pragma once
// What a file loaded on its own needs before the server inserts it into a document, so that
// it keeps its look there: style names of its own, and its tracked changes, which the
// server's insertion drops (deletions go, insertions become plain text).

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include "LoTrackedChanges.h"

#include <map>
#include <set>
#include <vector>

namespace tobrane::automation::libreoffice {

// Page styles and list styles of `file` that have a name of `document`'s would take the
// document's on insertion (every .docx names its sections' page styles and its lists' styles
// alike: "Converted1", "WWNum1"). They get names of their own; built-in ones cannot be
// renamed and stay.
void GiveStylesOwnNames(const css::uno::Reference<css::frame::XModel>& document,
                        const css::uno::Reference<css::frame::XModel>& file);

// The names of a document's page styles and list styles, by family ("PageStyles",
// "NumberingStyles"); with userDefined, only those that are not built in.
using StyleNames = std::map<rtl::OUString, std::set<rtl::OUString>>;
StyleNames PageAndListStyleNames(const css::uno::Reference<css::frame::XModel>& model,
                                 bool userDefined = false);
// GiveStylesOwnNames against a document's names taken earlier.
void GiveStylesOwnNames(const StyleNames& document,
                        const css::uno::Reference<css::frame::XModel>& file);

// Bookmarks of `file` named as one of `document`'s would lose their name on insertion, and the
// file's cross-references to them would show the document's bookmark instead. They get names
// of their own, and the cross-references and the hyperlinks to them ("#name") follow them.
void GiveBookmarksOwnNames(const css::uno::Reference<css::frame::XModel>& document,
                           const css::uno::Reference<css::frame::XModel>& file);
// The names of a document's bookmarks.
std::set<rtl::OUString> BookmarkNames(const css::uno::Reference<css::frame::XModel>& model);

// Fields that show the file's own properties (author, title, dates, its name) would show the
// document's once inserted: they become the text they show in the file.
void KeepFieldsAsShown(const css::uno::Reference<css::frame::XModel>& file);

// The cross-references of `file` whose bookmark or reference mark it holds (one to a caption,
// a note or the like counts as held), or those whose target it lacks.
std::vector<css::uno::Reference<css::text::XTextField>> CrossReferences(
    const css::uno::Reference<css::frame::XModel>& file, bool targetHeld);

// A cross-reference whose bookmark or reference mark is not in the file shows what Word last
// wrote there ("Error! Reference source not found."); once the saved file is read again the
// server works it out anew and shows its own text instead. It becomes the text it shows.
// How many it turned into text.
int FreezeTargetlessReferences(const css::uno::Reference<css::frame::XModel>& file);

// The server gives the file's last paragraph the formatting of the paragraph it is inserted
// into (a list item of the document turns the file's last item into one of its own): an empty
// paragraph after it takes that instead, and goes once the file is in.
void EndWithSpareParagraph(const css::uno::Reference<css::frame::XModel>& file);

}  // namespace tobrane::automation::libreoffice
