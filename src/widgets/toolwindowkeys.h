#pragma once

class QWidget;

// Keyboard habits every tool window shares.

// Escape closes the window when nothing inside it takes the key first (an open editor of a
// list, a combo box's pop-up or a line edit's completer keep their own Escape).
void CloseOnEscape(QWidget *window);
// Shows the window in front and gives it the keyboard, as a newly opened window should.
void ShowActivated(QWidget *window);
