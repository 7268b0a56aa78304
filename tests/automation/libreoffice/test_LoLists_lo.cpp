// Lists on a real LibreOffice: numbers turned into text survive the split.

#include "LoDocumentFixtures.h"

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

namespace tobrane::automation::libreoffice::lotest {
namespace {

TEST(LoLists, ListNumbersBecomeTextAndSurviveTheSplit) {
    TempTree tmp;
    const QString source = ListAcrossPages(tmp);
    {
        auto doc = App().Documents().Open(source, true);
        auto lists = doc->Lists();
        ASSERT_EQ(lists->Count(), 1);
        lists->Item(1)->ConvertNumbersToText();
        EXPECT_EQ(doc->Lists()->Count(), 0);
        const QString text = doc->Content()->Text();
        EXPECT_TRUE(text.contains(QStringLiteral("1.\titem a"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("3.\titem c"))) << text.toStdString();
        doc->Close(false);
    }
    const QStringList parts = Split(source, tmp.mkdir("parts"), 1);
    ASSERT_EQ(parts.size(), 2);
    auto second = App().Documents().Open(parts[1], true);
    const QString text = second->Content()->Text();
    EXPECT_TRUE(text.contains(QStringLiteral("3.\titem c"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5.\titem e"))) << text.toStdString();
    EXPECT_EQ(second->Lists()->Count(), 0);
    second->Close(false);
}

}  // namespace
}  // namespace tobrane::automation::libreoffice::lotest
