#pragma once

#include <functional>

class QWidget;

// Moving the pointer over the control gives it the keyboard, as a hover shows where typing
// will go. Only a move of the pointer counts: when a window that lay over the control goes
// away (the help closed by Escape, a tool window, a menu), the pointer comes to rest on the
// control without the user having touched the mouse, and the keyboard stays where it was.
// The first move after the pointer came over the control decides; `allowed` says whether the
// keyboard may move now (by default: the control's window is the active one).
void FocusOnPointerMove(QWidget *control, std::function<bool()> allowed = {});
