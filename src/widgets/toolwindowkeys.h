#pragma once

class QWidget;

// Keyboard habits every tool window shares.

// Escape closes the window when nothing inside it takes the key first (an open editor of a
// list, a combo box's pop-up or a line edit's completer keep their own Escape).
void CloseOnEscape(QWidget *window);
// Return and Enter click the window's default button (the shown one, when each page of the
// window has its own) when nothing inside the window takes the key first, or the button that
// has the keyboard, as in a dialog.
void ReturnClicksDefaultButton(QWidget *window);
// Shows the window in front and gives it the keyboard, as a newly opened window should.
void ShowActivated(QWidget *window);

// Space ticks or unticks the check box of the current row of any list or tree of the program,
// wherever in the row the keyboard stands, through the same model call as a click on the box
// (so a tick by key has every effect of a tick by mouse). Installed once for the whole run.
void TickCheckBoxesWithSpace();

// Shift+F10 opens the pop-up menu of the control with the keyboard, as the Menu key does: in
// every list and field that has one, at the current row or the text cursor. Installed once for
// the whole run.
void OpenPopupMenusWithShiftF10();

// Tab and Shift+Tab from one part of a window into another (a project window and the notes
// docked below it): whether the key pressed now would leave `scope`, as no control of it that
// Tab stops at follows (or, backwards, precedes) the control with the keyboard.
bool TabLeaves(QWidget *scope, bool forward);
// Gives the keyboard to the first control of `scope` that Tab stops at (the last one going
// backwards); false when it has none.
bool FocusFirstTabStop(QWidget *scope, bool forward);
