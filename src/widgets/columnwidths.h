#pragma once

#include <QList>
#include <QString>

class QTreeView;
class TExtRegistry;

// Column widths of lists: fitted to what they show at their first showing, and kept from
// run to run under the list's own value names.

// Every shown column as wide as its caption and the rows the view shows, but not wider than
// `maxWidth`; the columns in `keep` (boxes, icons) keep their width.
void FitColumnsToContents(QTreeView *view, const QList<int> &keep = {}, int maxWidth = 400);

// Every shown column at least as wide as its caption and the rows the view shows (up to
// `maxWidth`): new contents never come cut into columns that kept the widths of earlier
// ones; wider columns keep their width. The columns in `keep` stay as they are.
void WidenColumnsToContents(QTreeView *view, const QList<int> &keep = {}, int maxWidth = 400);

// The widths kept under <prefix><column>; false when none is kept (the widths stay).
bool ReadColumnWidths(QTreeView *view, TExtRegistry &store, const QString &prefix);
void WriteColumnWidths(const QTreeView *view, TExtRegistry &store, const QString &prefix);
