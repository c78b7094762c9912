#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

class TProject;

// A record's label on the screen that begins in the graph's left margin: the pane fills its
// margins over the records once they are drawn, so the part in the margin is written again
// after that (DrawMarginLabels).
struct TMarginLabel
{
    QRect box;
    int flags = 0;
    QString text;
    QColor color;
    QFont font;
    int margin = 0; // the left margin's width
};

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
    // On the screen: the labels that begin in the left margin.
    QList<TMarginLabel> MarginLabels;
};
