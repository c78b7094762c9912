#pragma once

#include <QApplication>

// The program's application object. An exception that escapes an event handler (a list
// index out of range, a failed allocation, ...) is caught here and written to the system
// message log as an error entry; no message box, and the program goes on.
class TDorvaApplication : public QApplication
{
    Q_OBJECT
public:
    TDorvaApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Writes a caught exception to the log as an error entry holding its message.
void logUnhandledException(const char *what);
