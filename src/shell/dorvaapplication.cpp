#include "shell/dorvaapplication.h"

#include "base/messagelog.h"
#include "widgets/altletters.h"
#include "widgets/modaldialogs.h"
#include "widgets/toolwindowkeys.h"

#include <QIcon>

#include <exception>

TDorvaApplication::TDorvaApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Every window without an icon of its own takes this one: the project windows inside the
    // main window would otherwise show Qt's logo.
    setWindowIcon(QIcon(QStringLiteral(":/icons/dorva5.svg")));
    TickCheckBoxesWithSpace();
    OpenPopupMenusWithShiftF10();
    PickMenuEntriesWithAltLetters();
    KeepModalDialogsInFront();
}

void logUnhandledException(const char *what)
{
    AddLogEntry(TLogType::Error, QString::fromUtf8(what ? what : "Unknown error"));
}

bool TDorvaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        logUnhandledException(e.what());
    } catch (...) {
        logUnhandledException(nullptr);
    }
    return false;
}
