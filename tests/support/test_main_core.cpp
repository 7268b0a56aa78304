/*
 * Runs tests that need only a QCoreApplication, setting test paths and environment before it and
 * the tests start.
 */
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    tobrane::test::LetServersReadTestDocuments();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
