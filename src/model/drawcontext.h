#pragma once

#include <QList>
#include <QRect>

class TProject;

// What the drawing of one pane shares between its records: the project's reference and
// sample, the rows of the "<" and ">" markers the records report, the base of the
// stacked rows (set by row 0 and used by every later row, and by the pane for its
// scroll range), whether the last pane drew slowly (then curves take the plain path) and,
// on paper, where labels already stand.
struct TDrawContext
{
    const TProject *Project = nullptr;
    QList<int> LeftMarkerList;
    QList<int> RightMarkerList;
    int StackBase = 0;
    bool LastDrawSlow = false;
    // The print window's black-and-white option (print drawing only).
    bool PrintBlackWhite = false;
    // On paper: the boxes of the labels already written (the axes' first). A record's
    // key code and end year keep clear of them and are added to them.
    QList<QRect> *PaperLabels = nullptr;
};
