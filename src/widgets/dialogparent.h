#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

// The window that questions and dialogs opened now belong to. A window that runs an
// operation which may ask something (a scan polled by a timer, a long loop, an action)
// names itself the caller for that span; every message box and dialog opened meanwhile is
// parented to it, so the window manager stacks it above that window and gives it the focus,
// also when the window stays on top of the others. Callers nest; the innermost one counts.
class TDialogCaller
{
public:
    explicit TDialogCaller(QWidget *window);
    ~TDialogCaller();
    TDialogCaller(const TDialogCaller &) = delete;
    TDialogCaller &operator=(const TDialogCaller &) = delete;

private:
    QPointer<QWidget> m_window;
};

// The parent for a dialog opened now: the window of `preferred` when one is given and shown;
// else the innermost caller; else the program window the user last clicked or typed into
// (progress windows and questions never count as such); else the active window; else a shown main
// window. Null only when the program shows no window at all.
QWidget *DialogParent(QWidget *preferred = nullptr);

// The window of the innermost caller when it is shown, else null.
QWidget *DialogCallerWindow();

// Readies a dialog to be shown over its parent: it stays on top when its parent does or
// while one of the program's windows that stay on top is shown (a progress window), so it is
// never hidden under them; once shown it is raised and activated, and when it goes (shown
// modally) the keyboard goes back to the window and control the user worked in when it was
// readied. Also marks it as a transient window that never becomes the caller of a later
// question.
void PrepareDialog(QWidget *dialog);

// Marks a window (progress windows, the shared question dialog) as one that never counts as
// the window the user works in.
void MarkTransientWindow(QWidget *window);

// Starts following which of the program's windows the user works in (once per run; the
// program's question asker does it).
void TrackCallerWindows();

// Asks for a line of text in a dialog opened over `caller` as above; `ok` tells whether it was
// accepted.
QString InputText(QWidget *caller, const QString &caption, const QString &prompt, bool *ok);
// The same with a text to start from.
QString InputText(QWidget *caller, const QString &caption, const QString &prompt, bool *ok,
                  const QString &text);
