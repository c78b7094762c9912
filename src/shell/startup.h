#pragma once

#include <QStringList>

#include <memory>

class TF_DORVAMain;
class TF_Splash;
class TWidgetQuestions;
struct TSharedWindows;

// The program's windows, built in the order of its start: the splash window (shown at once
// when the program was started without parameters), the program's questions, the main window
// (which may already have to say that a data folder cannot be made), then the shared tool
// windows, after which the questions have their question dialog and the message log goes to
// the error log window. Freed in the reverse order, after the questions and the log let go.
class TProgramStart
{
public:
    explicit TProgramStart(const QStringList &parameters);
    ~TProgramStart();
    TProgramStart(const TProgramStart &) = delete;
    TProgramStart &operator=(const TProgramStart &) = delete;

    TF_DORVAMain &mainWindow() const { return *m_main; }

private:
    std::unique_ptr<TF_Splash> m_splash;
    std::unique_ptr<TWidgetQuestions> m_questions;
    std::unique_ptr<TF_DORVAMain> m_main;
    std::unique_ptr<TSharedWindows> m_shared;
};

// The program's start: hands a second start over to the running program, builds the
// program's windows (TProgramStart) and runs the event loop. Returns the program's exit code.
int RunDorva(int argc, char **argv);
