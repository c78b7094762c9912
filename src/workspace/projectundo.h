#pragma once

class TF_Project;

// The project window's undo buffer: before a change the user may want to take back (nodes
// deleted or moved to another group, a record cut, ring values or index functions changed
// for good), the window keeps copies of its whole record tree; "Undo" (Ctrl+Z) puts that
// tree back in place of the present one, with its mean values rebuilt. One step is kept.

// Copies the project's tree into the window's undo buffer, replacing what it held.
void KeepUndo(TF_Project &window);

// True while the window's undo buffer holds a tree.
bool CanUndo(const TF_Project &window);

// Replaces the project's tree by the one of the undo buffer and empties the buffer. Refused
// (with the message) while a record of the project has an open editor; false when nothing
// was put back.
bool UndoProject(TF_Project &window);
