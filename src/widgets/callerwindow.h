#pragma once

#include <QPointer>
#include <QWidget>

// The window the user worked in when a passing window came up over it (a progress window, a
// modal dialog or question). Window managers hand the keyboard elsewhere when the passing
// window goes: to its owner, the main window, or (openbox) to a window of normal type rather
// than the tool window the user worked in. The window remembered here gets the activation
// (and the keyboard, in the control that had it) back instead. For a moment afterwards an
// object named "ProgressFocusWatch" below that window undoes a late hand-over to the passing
// window's owner.
class TCallerWindow
{
public:
    void remember(const QWidget *passing);
    void giveBack(const QWidget *passing);
    // The X server may tell of the passing window's getting the keyboard only after it has
    // gone, or not tell of its giving the keyboard back while it was still up. Qt would then
    // send every key to the hidden window, or to none. Where one of the program's windows
    // really has the keyboard, Qt is told so again. Run when the passing window goes and
    // whenever the focus window changes.
    static void reclaimStrandedFocus(const QWidget *passing);

private:
    static void settleActiveWindow(QWidget *window);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};
