// Test entry for the window folders: the program's own application object, offscreen.
#include "testsupport.h"

#include "shell/dorvaapplication.h"

#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testsupport::prepareEnvironment();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TDorvaApplication app(argc, argv);
    Q_INIT_RESOURCE(dorva);
    TDorvaApplication::setOrganizationName(QStringLiteral("QUILMET"));
    TDorvaApplication::setApplicationName(QStringLiteral("DORVA5"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
