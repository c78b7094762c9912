#include "model/globals.h"
#include "shell/dorvaapplication.h"
#include "shell/dorvamain.h"
#include "storage/datafolder.h"
#include "storage/timing.h"
#include "storage/ui/yesnodadialog.h"
#include "storage/ui/widgetquestions.h"

int main(int argc, char *argv[])
{
    TDorvaApplication app(argc, argv);
    Q_INIT_RESOURCE(dorva); // the resources live in the window library
    TDorvaApplication::setOrganizationName(QStringLiteral("QUILMET"));
    TDorvaApplication::setApplicationName(QStringLiteral("DORVA5"));
    TDorvaApplication::setApplicationDisplayName(QStringLiteral("DORVA5"));

    CalibrateTicks();
    Globals().reset();
    Globals().DataFolderPath = GetDataFolder();

    TF_DORVAMain mainWindow;
    TF_YesNoDa yesNoDa(&mainWindow);
    TWidgetQuestions questions(&yesNoDa);
    SetQuestions(&questions);

    mainWindow.show();
    const int rc = app.exec();
    SetQuestions(nullptr);
    return rc;
}
