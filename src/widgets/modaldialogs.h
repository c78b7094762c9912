#pragma once

// Keeps every modal dialog of the program in front of all its windows, those that stay on
// top included, whatever the user clicks meanwhile (once per run; the program's application
// object does it).
//
// A window manager raises a dialog that is modal for one window together with that window,
// within that window's layer: a dialog lifted above the windows that stay on top but modal for
// the main window would stay behind any of them the user clicked, and no click could bring it
// forward; a modal tool window it would keep below any window it raises. A window that blocks
// the whole program is therefore told to the window manager as a dialog modal for the whole
// program; dialogs opened over it stay with it.
void KeepModalDialogsInFront();
