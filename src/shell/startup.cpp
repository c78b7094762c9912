/*
 * Builds the program's windows and then runs the program. The TProgramStart constructor shows the
 * splash window only when there are no parameters. It registers the question handler before the
 * main window exists, then creates the shared windows with a step callback that advances the
 * splash progress bar. Last, it routes the message log to the error log window. The destructor
 * removes these registrations before the main window, which owns the shared windows, is destroyed.
 * RunDorva either hands the arguments to an instance that is already running, or starts listening
 * and enters the event loop.
 */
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

#include <QPointer>
#include <QProgressBar>

TProgramStart::TProgramStart(const QStringList &parameters)
    : m_splash(std::make_unique<TF_Splash>()),
      m_questions(std::make_unique<TWidgetQuestions>(nullptr)),
      m_shared(std::make_unique<TSharedWindows>())
{
    // Processing events here lets the splash window paint before the long window build begins.
    if (parameters.isEmpty()) {
        m_splash->show();
        TDorvaApplication::processEvents();
    }
    // The main window asks already while it is built.
    SetQuestions(m_questions.get());
    m_main = std::make_unique<TF_DORVAMain>();
    m_main->CommandLine = parameters;
    m_main->Splash = m_splash.get();
    m_main->CheckAssociationOnShow = true;

    TF_Splash *splash = m_splash.get();
    // The callback is only called inside CreateSharedWindows, while m_splash is certainly alive,
    // so capturing the raw pointer is enough.
    CreateSharedWindows(*m_shared, m_main.get(), [splash] {
        splash->PB->setValue(splash->PB->value() + 1);
        TDorvaApplication::processEvents();
    });
    SetSharedWindows(m_shared.get());
    m_questions->setYesNoDa(m_shared->yesNoDa);
    TF_ErrorLog *errorLog = m_shared->find<TF_ErrorLog>(QStringLiteral("F_ErrorLog"));
    // The QPointer turns null once the error log window is destroyed, so a message logged after
    // that is dropped.
    SetLogHandler([errorLog = QPointer(errorLog)](TLogType type, const QString &text) {
        if (errorLog)
            errorLog->AddLog(nullptr, int(type), text);
    });
}

TProgramStart::~TProgramStart()
{
    // Unregistering first means nothing can reach a window while the main window tears down its
    // children.
    SetLogHandler(nullptr);
    SetQuestions(nullptr);
    SetSharedWindows(nullptr);
    // The shared windows are the main window's children and go with it.
    m_main.reset();
}

int RunDorva(int argc, char **argv)
{
    CalibrateTicks();
    TDorvaApplication app(argc, argv);
    Q_INIT_RESOURCE(dorva); // the resources live in the window library
    TDorvaApplication::setOrganizationName(QStringLiteral("QUILMET"));
    TDorvaApplication::setApplicationName(QStringLiteral("DORVA5"));

    QStringList parameters = TDorvaApplication::arguments();
    // arguments() starts with the program itself; after this an empty list means a plain start,
    // which is what shows the splash.
    parameters.removeFirst();

    // A second start hands its arguments to the running program and ends.
    if (TSingleInstance::handOver(parameters))
        return 0;
    // This instance only listens once the handover has failed, so it becomes the receiver for
    // later starts.
    TSingleInstance instance;
    instance.listen();

    Globals().reset();

    // Declared after app, so it is destroyed when exec returns but before the application object.
    const TProgramStart start(parameters);
    // Arguments from later starts go to the main window.
    QObject::connect(&instance, &TSingleInstance::argumentsReceived, &start.mainWindow(),
                     &TF_DORVAMain::OINewInstanceLoad);
    start.mainWindow().show();
    return app.exec();
}
