// Test entry for the core folders: a QGuiApplication (fonts and images), no widgets.
#include "testsupport.h"

#include <QGuiApplication>
#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testsupport::prepareEnvironment();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("QUILMET"));
    QGuiApplication::setApplicationName(QStringLiteral("DORVA5"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
