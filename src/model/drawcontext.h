#pragma once

#include <QList>

class TProject;

// What the drawing of one pane shares between its records: the project's reference and
// sample, the rows of the "<" and ">" markers the records report, the base of the
// stacked rows (set by row 0 and used by every later row, and by the pane for its
// scroll range) and whether the last pane drew slowly (then curves take the plain path).
struct TDrawContext
{
    const TProject *Project = nullptr;
    QList<int> LeftMarkerList;
    QList<int> RightMarkerList;
    int StackBase = 0;
    bool LastDrawSlow = false;
    // The print window's black-and-white option (print drawing only).
    bool PrintBlackWhite = false;
};
