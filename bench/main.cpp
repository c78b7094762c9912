// Benchmark entry: a GUI application so that drawing benchmarks have fonts. Windows show on
// the X server when there is one, as the user gets them; without one (and in the smoke runs,
// which ask for it) offscreen. Settings go to a temporary home, as in the tests.
#include "testsupport.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    // The X server's key stays where it was found when the home moves.
    if (qEnvironmentVariableIsEmpty("XAUTHORITY") && !qEnvironmentVariableIsEmpty("HOME"))
        qputenv("XAUTHORITY",
                QDir(qEnvironmentVariable("HOME")).filePath(".Xauthority").toLocal8Bit());
    testsupport::prepareEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
