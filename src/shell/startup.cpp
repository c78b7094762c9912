#include "shell/startup.h"

#include "base/messagelog.h"
#include "model/globals.h"
#include "model/timing.h"
#include "shell/dorvaapplication.h"
#include "shell/dorvamain.h"
#include "shell/errorlog.h"
#include "shell/singleinstance.h"
#include "shell/splash.h"
#include "shell/startupwindows.h"
#include "widgets/sharedwindows.h"
#include "widgets/widgetquestions.h"
#include "widgets/yesnodadialog.h"

#include <QProgressBar>

int RunDorva(int argc, char **argv)
{
    CalibrateTicks();
    TDorvaApplication app(argc, argv);
    Q_INIT_RESOURCE(dorva); // the resources live in the window library
    TDorvaApplication::setOrganizationName(QStringLiteral("QUILMET"));
    TDorvaApplication::setApplicationName(QStringLiteral("DORVA5"));

    QStringList parameters = TDorvaApplication::arguments();
    parameters.removeFirst();

    // A second start hands its arguments to the running program and ends.
    if (TSingleInstance::handOver(parameters))
        return 0;
    TSingleInstance instance;
    instance.listen();

    Globals().reset();

    TF_Splash splash;
    if (parameters.isEmpty()) {
        splash.show();
        TDorvaApplication::processEvents();
    }

    TF_DORVAMain mainWindow;
    mainWindow.CommandLine = parameters;
    mainWindow.Splash = &splash;
    mainWindow.CheckAssociationOnShow = true;

    TSharedWindows shared;
    CreateSharedWindows(shared, &mainWindow, [&splash] {
        splash.PB->setValue(splash.PB->value() + 1);
        TDorvaApplication::processEvents();
    });
    SetSharedWindows(&shared);
    TWidgetQuestions questions(shared.yesNoDa);
    SetQuestions(&questions);
    TF_ErrorLog *errorLog = shared.find<TF_ErrorLog>(QStringLiteral("F_ErrorLog"));
    SetLogHandler([errorLog](TLogType type, const QString &text) {
        errorLog->AddLog(nullptr, int(type), text);
    });
    QObject::connect(&instance, &TSingleInstance::argumentsReceived, &mainWindow,
                     &TF_DORVAMain::OINewInstanceLoad);

    mainWindow.show();
    const int rc = app.exec();

    SetLogHandler(nullptr);
    SetQuestions(nullptr);
    SetSharedWindows(nullptr);
    return rc;
}
