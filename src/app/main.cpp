#include "exchange/ui/databankweb/databankwebbrowser.h"
#include "shell/startup.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    // The data-bank window's web browser draws through graphics contexts shared with the
    // program's windows; that is settled before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    InstallDatabankWebBrowser();
    return RunDorva(argc, argv);
}
