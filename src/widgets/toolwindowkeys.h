#pragma once

class QWidget;

// Keyboard habits every tool window shares.

// Escape closes the window when nothing inside it takes the key first (an open editor of a
// list, a combo box's pop-up or a line edit's completer keep their own Escape).
void CloseOnEscape(QWidget *window);
// Shows the window in front and gives it the keyboard, as a newly opened window should.
void ShowActivated(QWidget *window);

// Space ticks or unticks the check box of the current row of any list or tree of the program,
// wherever in the row the keyboard stands, through the same model call as a click on the box
// (so a tick by key has every effect of a tick by mouse). Installed once for the whole run.
void TickCheckBoxesWithSpace();

// Tab and Shift+Tab from one part of a window into another (a project window and the notes
// docked below it): whether the key pressed now would leave `scope`, as no control of it that
// Tab stops at follows (or, backwards, precedes) the control with the keyboard.
bool TabLeaves(QWidget *scope, bool forward);
// Gives the keyboard to the first control of `scope` that Tab stops at (the last one going
// backwards); false when it has none.
bool FocusFirstTabStop(QWidget *scope, bool forward);
