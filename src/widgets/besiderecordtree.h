#pragma once

#include <QSize>

class IProjectWindow;
class QString;
class QWidget;
class TExtRegistry;

// Windows that the user fills by dragging records from a project's record tree (reports,
// print, exports) must leave the tree in sight: dropped on top of it, the window would have
// to be moved before every drag.

// Puts a window that keeps no place of its own beside the part of the project's record tree
// the user sees (PlaceBeside); false, with the window left where it is, while the tree is
// not in sight.
bool PlaceBesideRecordTree(QWidget *window, const IProjectWindow *project);

// The place a window kept under <prefix>_X1 ... _Y2 (ReadWindowBounds); a window that keeps
// none yet goes beside the project's record tree.
void ReadWindowBoundsBesideTree(QWidget *window, TExtRegistry &store, const QString &prefix,
                                const IProjectWindow *project, QSize defaultSize = {});
