#pragma once

#include <QList>

class TGroup;

// What a command did to a project's data (rings, dates, versions, ticks, the tree's order,
// record and group properties), handed to the one path every such change takes
// (IProjectWindow::projectChanged). That path marks the project changed, brings the mean
// values in line with their members, keeps each record's `Group` and `Checked` in step with
// its node and redraws; a command never does these steps itself. The path finds out on its
// own which mean values must follow: a change says only what the path cannot see.
struct TProjectChange
{
    // Nodes were added, taken out or moved and the command did not show the tree anew
    // itself: the tree view is rebuilt from the tree.
    bool treeShape = false;
    // The change is something to save. A take-out of what the program added a moment ago
    // (a measuring launch that was cancelled) is not, nor an edit the user may still take
    // back (rings typed into an open record editor), nor a mean value built again as it was.
    bool markChanged = true;
    // Mean values being rebuilt show the progress window.
    bool showProgress = true;
    // The window redraws (UpdateAll) at the end. A command that makes many changes in a row
    // (moving the records of many pairs) redraws once itself after the last.
    bool redraw = true;
    // Groups whose mean values are built again even when nothing they are built from
    // changed ("Refresh mean value").
    QList<TGroup *> rebuild;

    // Nothing to save: the view and the mean values follow only.
    static TProjectChange notSaved()
    {
        TProjectChange change;
        change.markChanged = false;
        return change;
    }
    static TProjectChange shape()
    {
        TProjectChange change;
        change.treeShape = true;
        return change;
    }
    static TProjectChange withoutRedraw()
    {
        TProjectChange change;
        change.redraw = false;
        return change;
    }
};
