#pragma once

class IProjectWindow;
class QString;
class QWidget;
class TExtRegistry;

// An export window's place: the one it kept under <prefix>_X1 ... _Y2, or, while it has none,
// beside the record tree of the project window its records are dragged from, so that the
// tree stays in sight.
void ReadExportWindowBounds(QWidget *window, TExtRegistry &store, const QString &prefix,
                            IProjectWindow *project);
