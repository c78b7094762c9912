#pragma once

#include <QSize>

class IProjectWindow;
class QWidget;
class TExtRegistry;
struct TWindowBoundsNames;

// Windows that the user fills by dragging records from a project's record tree (reports,
// print, exports) must leave the tree in sight: dropped on top of it, the window would have
// to be moved before every drag.

// Puts a window that keeps no place of its own beside the part of the project's record tree
// the user sees (PlaceBeside); false, with the window left where it is, while the tree is
// not in sight.
bool PlaceBesideRecordTree(QWidget *window, const IProjectWindow *project);

// ReadWindowBounds; a window that keeps no place yet goes beside the project's record tree.
void ReadWindowBoundsBesideTree(QWidget *window, TExtRegistry &store,
                                const TWindowBoundsNames &names, const IProjectWindow *project,
                                QSize defaultSize = {});
