#pragma once

class QWidget;

// Alt letters typed in a tool window act on that window's own controls.
//
// Qt lets the shortcuts of a main window go on working while one of its tool windows is
// active, the menu bar's Alt letters among them: Alt+I typed in an import window would open
// the main window's Import menu behind it, and where the tool window has a button with the
// same letter, the two share it and the button only gets the focus. Here the window takes
// every Alt letter typed in it: a letter of one of its buttons, options, labels, group boxes,
// tabs or menus, or of a command of its own, acts as Qt's own would (several controls with
// one letter take the focus in turn); a letter the window does not use does nothing. While
// the window is docked into another one, the letters are that window's.
void KeepAltLettersInWindow(QWidget *window);

// In an open menu, an entry's letter typed with Alt held picks the entry, as the letter alone
// does; Alt alone closes the menu as it is let go, not as it goes down. Without this the menu bar
// behind takes every Alt letter of its own menus: Alt+E in the File menu would open the Edit menu
// instead of picking "Exit program". Installed once for the whole run.
void PickMenuEntriesWithAltLetters();
