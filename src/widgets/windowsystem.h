#pragma once

// What the program asks the window system itself, where Qt has no word for it.

class QWidget;
class QMargins;
struct xcb_connection_t;

// The program's connection to the X server, or null on other window systems (and offscreen).
xcb_connection_t *X11Connection();

// The program's top-level window that has the X server's keyboard focus, or null (no X
// server, or the keyboard is with another program or nowhere).
QWidget *X11FocusedWindow();

// Tells Qt again, through the X server, that `window` has the keyboard: a focus-in event as
// the server sends when it hands a window the keyboard. Qt takes the server's word for where
// the keys go; when the server moved the keyboard while Qt could not follow (a modal window
// was up), this puts Qt right. Does nothing without an X server.
void X11ResendFocusIn(QWidget *window);

// Tells the window manager that `window`, a modal window, is a dialog of the whole program
// rather than of the one window it was opened over: a dialog (whatever kind of window Qt made
// of it) transient for the program's window group, which the window system's conventions spell
// as transient for the root window. The window manager then keeps it in front of every window
// of the program, those in the layer of windows that stay on top included. Does nothing
// without an X server.
void X11MakeDialogOfProgram(QWidget *window);

// The frame a window manager put around `window`, as the X server has it at this moment: the
// client area's distance from the frame's outer edges. False while no window manager frames
// the window (before it has taken it, once it let it go, or none runs), and without an X
// server. Asked of the server each time: Qt keeps the frame it once measured, which can date
// from the moment the window manager was still fitting the window into its frame.
bool X11FrameMargins(const QWidget *window, QMargins *margins);
