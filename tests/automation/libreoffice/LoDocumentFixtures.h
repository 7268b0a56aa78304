#pragma once
// What the LibreOffice document tests share: the program's one server, a document maker that
// works through the server's own API (independent of the code under test), and oracles that
// read results through the server's own exports.

#include "automation/AutomationError.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "automation/libreoffice/LoApplication.h"
#include "automation/libreoffice/LoBodyScan.h"
#include "automation/libreoffice/LoBodyScanByCalls.h"
#include "automation/libreoffice/LoErrors.h"
#include "automation/libreoffice/UnoHelpers.h"
#include "support/TempTree.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tobrane::automation::libreoffice::lotest {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using test::CorpusFile;
using test::ListTree;
using test::TempTree;

LoApplication& App();

// Builds a fixture through the server's own API, independent of the code under test.
class Writer {
public:
    Writer() {
        doc_.set(App().Server().Desktop()->loadComponentFromURL(
                     "private:factory/swriter", "_blank", 0, Props({Prop("Hidden", Any(true))})),
                 UNO_QUERY_THROW);
        text_ = doc_->getText();
        cursorImpl_ = text_->createTextCursor();
        cursorImpl_->gotoEnd(false);
        cursor_.set(cursorImpl_.get());
    }
    ~Writer() { CloseOrDispose(doc_); }
    // Appends a paragraph (the first call fills the empty first paragraph).
    Writer& Para(const QString& content, const char* property = nullptr, const Any& value = Any()) {
        if (!first_) {
            text_->insertControlCharacter(cursor_, css::text::ControlCharacter::PARAGRAPH_BREAK,
                                          false);
        }
        first_ = false;
        Reference<css::beans::XPropertySet> props(cursor_, UNO_QUERY_THROW);
        props->setPropertyValue("BreakType", Any(css::style::BreakType_NONE));
        if (property) {
            props->setPropertyValue(OUString::createFromAscii(property), value);
        }
        text_->insertString(cursor_, ToOUString(content), false);
        return *this;
    }
    Writer& PageBreakPara(const QString& content) {
        return Para(content, "BreakType", Any(css::style::BreakType_PAGE_BEFORE));
    }
    // A table of `rows` rows and two columns whose cells read name(row, column).
    Writer& Table(int rows, const std::function<QString(int, int)>& name) {
        Reference<css::lang::XMultiServiceFactory> factory(doc_, UNO_QUERY_THROW);
        Reference<css::text::XTextTable> table(
            factory->createInstance("com.sun.star.text.TextTable"), UNO_QUERY_THROW);
        table->initialize(rows, 2);
        text_->insertControlCharacter(cursor_, css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        text_->insertTextContent(cursor_, Reference<css::text::XTextContent>(table.get()), false);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 2; ++c) {
                const QString cell = QStringLiteral("%1%2").arg(QChar('A' + c)).arg(r + 1);
                Reference<css::text::XText>(table->getCellByName(ToOUString(cell)), UNO_QUERY_THROW)
                    ->setString(ToOUString(name(r, c)));
            }
        }
        cursorImpl_->gotoEnd(false);
        first_ = true;  // the table leaves an empty paragraph after it
        return *this;
    }
    Reference<css::text::XTextDocument> Doc() const { return doc_; }
    QString Save(const QString& path) {
        const bool doc = path.endsWith(".doc");
        Reference<css::frame::XStorable>(doc_, UNO_QUERY_THROW)
            ->storeToURL(FileUrl(path),
                         Props({Prop("FilterName", Any(OUString::createFromAscii(
                                                       doc ? kWord97Filter : kWord2007Filter)))}));
        return path;
    }

private:
    Reference<css::text::XTextDocument> doc_;
    Reference<css::text::XText> text_;
    Reference<css::text::XTextCursor> cursorImpl_;
    Reference<css::text::XTextRange> cursor_;
    bool first_ = true;
};

// Letters only: the body-text comparison ignores digits (page numbers).
QString Word(int n);
// LibreOffice's plain-text export of a file, without whitespace and digits (raw: as exported).
QString BodyText(const QString& path, bool raw = false);

struct PdfInfo {
    int pages = 0;
    bool lastLandscape = false;
    bool firstLandscape = false;
};
// The PDF export's page count and orientations.
PdfInfo Pdf(const QString& path);
// Every page's [start, end) as the page walk gives it.
std::vector<std::pair<int, int>> WalkPages(Document& doc);
// The split steps on a real document: every `every` pages a part in outDir. With `adopt`, the
// source takes that walk over before it is walked; `walked` gets what its walk left.
QStringList Split(const QString& source, const QString& outDir, int every,
                  const PageWalk* adopt = nullptr,
                  std::shared_ptr<const PageWalk>* walked = nullptr);
QString Concat(const QStringList& files);
// The same, without the heading rows that a part beginning inside a table with repeated headings
// holds once more (its first page shows them), where `source`, the text the parts must give,
// does not go on with them there.
QString ConcatWithoutRepeatedHeadings(const QStringList& files, const QString& source);
QString ConvertedText(const QString& source, const QString& dir);
QString SaveCopy(Document& doc, const QString& path);
void ExpectSameText(const QString& got, const QString& want);

// Fixtures.
QString TableAcrossPages(const TempTree& tmp);
// A row of two cells (100 and 60 lines) that breaks across pages 1 to 3.
QString RowAcrossPages(const TempTree& tmp);
QString LandscapeSecond(const TempTree& tmp, const QString& name);
QString ListAcrossPages(const TempTree& tmp);
QString TwoPagesWithBreak(const TempTree& tmp, const QString& name);

}  // namespace tobrane::automation::libreoffice::lotest
